// Runs before the program: the data folder (the progress store and downloads) is a file system
// kept in the browser's IndexedDB, read back in whole before main() starts. Without IndexedDB
// (a private window that refuses it) the game runs on memory alone and says so.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.mkdir('/data');
  try {
    FS.mount(IDBFS, {}, '/data');
  } catch (e) {
    console.warn('busgame: no browser storage; progress lasts until the page closes');
    return;
  }
  Module['busgameStored'] = true;
  addRunDependency('busgame-data');
  FS.syncfs(true, function (err) {
    if (err) console.warn('busgame: cannot read the saved progress: ' + err);
    removeRunDependency('busgame-data');
  });
});

// Writes of the data folder reach IndexedDB in one transaction per sync: the game asks for one
// a second while something changed, and the page asks when it is hidden or left.
Module['busgameSync'] = (function () {
  var busy = false, again = false, failed = 0;
  function sync() {
    if (!Module['busgameStored']) return;
    if (busy) { again = true; return; }
    busy = true;
    FS.syncfs(false, function (err) {
      busy = false;
      // A file the game renamed or removed while the save walked the folder fails that save
      // (nothing of it is written); the next one a moment later finds the folder settled.
      if (err) {
        if (++failed > 3) console.warn('busgame: cannot save the progress: ' + err);
        else setTimeout(sync, 250);
      } else {
        failed = 0;
      }
      if (again) { again = false; sync(); }
    });
  }
  return sync;
})();
addEventListener('pagehide', function () { Module['busgameSync'](); });
addEventListener('visibilitychange', function () {
  if (document.visibilityState === 'hidden') Module['busgameSync']();
});
