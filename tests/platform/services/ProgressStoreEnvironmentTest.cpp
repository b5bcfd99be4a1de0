// The progress store in a hostile environment: for each kind of trouble, what the player
// keeps. Every launch runs in a child process as the player; when the suite runs as root the
// player is "nobody", so that file permissions mean what they mean on a phone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include "platform/core/Log.h"
#include "platform/services/ProgressStore.h"

namespace fs = std::filesystem;

namespace {

constexpr uid_t kPlayer = 65534;  // nobody

std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A full disk, for the launch that installs it: every write and every growth of the WAL index
// fails as it does with ENOSPC. Wraps the default VFS and becomes the default itself.
namespace fulldisk {

sqlite3_vfs* real = nullptr;
sqlite3_vfs vfs;

struct File {
    sqlite3_file base;
    sqlite3_file* inner;
};
sqlite3_file* inner(sqlite3_file* f) { return reinterpret_cast<File*>(f)->inner; }

int close(sqlite3_file* f) { return inner(f)->pMethods ? inner(f)->pMethods->xClose(inner(f)) : SQLITE_OK; }
int read(sqlite3_file* f, void* p, int n, sqlite3_int64 o) { return inner(f)->pMethods->xRead(inner(f), p, n, o); }
int write(sqlite3_file*, const void*, int, sqlite3_int64) { return SQLITE_FULL; }
int truncate(sqlite3_file* f, sqlite3_int64 n) { return inner(f)->pMethods->xTruncate(inner(f), n); }
int sync(sqlite3_file* f, int flags) { return inner(f)->pMethods->xSync(inner(f), flags); }
int fileSize(sqlite3_file* f, sqlite3_int64* n) { return inner(f)->pMethods->xFileSize(inner(f), n); }
int lock(sqlite3_file* f, int l) { return inner(f)->pMethods->xLock(inner(f), l); }
int unlock(sqlite3_file* f, int l) { return inner(f)->pMethods->xUnlock(inner(f), l); }
int checkLock(sqlite3_file* f, int* out) { return inner(f)->pMethods->xCheckReservedLock(inner(f), out); }
int control(sqlite3_file* f, int op, void* arg) { return inner(f)->pMethods->xFileControl(inner(f), op, arg); }
int sectorSize(sqlite3_file* f) { return inner(f)->pMethods->xSectorSize(inner(f)); }
int characteristics(sqlite3_file* f) { return inner(f)->pMethods->xDeviceCharacteristics(inner(f)); }
int shmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    if (extend) return SQLITE_IOERR_SHMSIZE;
    return inner(f)->pMethods->xShmMap(inner(f), page, size, extend, out);
}
int shmLock(sqlite3_file* f, int offset, int n, int flags) {
    return inner(f)->pMethods->xShmLock(inner(f), offset, n, flags);
}
void shmBarrier(sqlite3_file* f) { inner(f)->pMethods->xShmBarrier(inner(f)); }
int shmUnmap(sqlite3_file* f, int del) { return inner(f)->pMethods->xShmUnmap(inner(f), del); }
int fetch(sqlite3_file*, sqlite3_int64, int, void** out) {
    *out = nullptr;  // no memory mapping: every read goes through read()
    return SQLITE_OK;
}
int unfetch(sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; }

const sqlite3_io_methods methods = {
    3,          close,           read,   write,   truncate,   sync,     fileSize, lock,   unlock, checkLock, control,
    sectorSize, characteristics, shmMap, shmLock, shmBarrier, shmUnmap, fetch,    unfetch};

int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    File* file = reinterpret_cast<File*>(f);
    file->inner = reinterpret_cast<sqlite3_file*>(file + 1);
    const int rc = real->xOpen(real, name, file->inner, flags, outFlags);
    file->base.pMethods = rc == SQLITE_OK ? &methods : nullptr;
    return rc;
}

void install() {
    real = sqlite3_vfs_find(nullptr);
    vfs = *real;
    vfs.zName = "fulldisk";
    vfs.szOsFile = static_cast<int>(sizeof(File)) + real->szOsFile;
    vfs.xOpen = open;
    sqlite3_vfs_register(&vfs, 1);
}

}  // namespace fulldisk

// A small file system over the player's folder, for the rows that need a real full or
// read-only one. Only root can mount, and only in a mount namespace of this test's own, so
// nothing outside the test process ever sees it.
bool privateMounts() {
    static const bool ok =
        geteuid() == 0 && unshare(CLONE_NEWNS) == 0 && mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    return ok;
}

// Mounts a tmpfs of `bytes` over `dir` with the files it held, owned by the player.
void mountSmall(const fs::path& dir, size_t bytes) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file()) files[e.path().filename().string()] = readBytes(e.path());
    const std::string opts = "size=" + std::to_string(bytes) + ",mode=0755,uid=" + std::to_string(kPlayer) +
                             ",gid=" + std::to_string(kPlayer);
    ASSERT_EQ(mount("tmpfs", dir.c_str(), "tmpfs", 0, opts.c_str()), 0) << std::strerror(errno);
    for (const auto& [name, bytes] : files) {
        writeBytes(dir / name, bytes);
        ASSERT_EQ(chown((dir / name).c_str(), kPlayer, kPlayer), 0);
    }
}

void fillUp(const fs::path& dir) {
    const int fd = ::open((dir / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const std::string block(4096, 'f');
    while (::write(fd, block.data(), block.size()) > 0) {}
    const std::string byte(1, 'f');
    while (::write(fd, byte.data(), 1) > 0) {}
    ::close(fd);
}

void remount(const fs::path& dir, bool readOnly) {
    ASSERT_EQ(mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | (readOnly ? MS_RDONLY : 0), nullptr), 0)
        << std::strerror(errno);
}

// What one launch saw, as "key=value" lines from the child.
using Report = std::map<std::string, std::string>;

class StoreEnvironment : public ::testing::Test {
protected:
    void SetUp() override {
        asRoot_ = geteuid() == 0;
        std::string pattern = (fs::temp_directory_path() / "store-env-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        top_ = pattern;
        fs::permissions(top_, fs::perms(0755));
        dir_ = top_ / "busgame";
        fs::create_directory(dir_);
        if (asRoot_) {
            ASSERT_EQ(chown(dir_.c_str(), kPlayer, kPlayer), 0);
        }
    }
    void TearDown() override {
        std::error_code ec;
        if (privateMounts()) umount2(dir_.c_str(), MNT_DETACH);
        fs::permissions(dir_, fs::perms(0755), ec);
        fs::remove_all(top_, ec);
    }
    fs::path file() const { return dir_ / "progress.db"; }

    // Runs one launch of the game in a child process as the player. `launch` fills the report.
    Report asPlayer(const std::function<void(Report&)>& launch, bool fullDisk = false) {
        int fds[2];
        if (pipe(fds) != 0) {
            ADD_FAILURE() << "pipe";
            return {};
        }
        const pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            Report r;
            if (asRoot_ && (setgid(kPlayer) != 0 || setuid(kPlayer) != 0)) r["setuid"] = "failed";
            if (fullDisk) fulldisk::install();
            if (!r.count("setuid")) launch(r);
            std::string text;
            for (const auto& [k, v] : r) text += k + "=" + v + "\n";
            const ssize_t n = write(fds[1], text.data(), text.size());
            (void)n;
            _exit(0);
        }
        close(fds[1]);
        std::string text;
        char buf[4096];
        for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
        close(fds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the launch crashed";
        Report r;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);)
            if (auto eq = line.find('='); eq != std::string::npos) r[line.substr(0, eq)] = line.substr(eq + 1);
        return r;
    }

    // A store opened, written and closed by one launch; `die` ends it without closing.
    Report play(const std::map<std::string, int32_t>& writes, bool die = false, bool fullDisk = false) {
        return asPlayer(
            [&](Report& r) {
                Log log;
                log.setEcho(false);
                auto store = ProgressStore::open(file(), log);
                r["inMemory"] = store->isInMemory() ? "1" : "0";
                r["readOnly"] = store->isReadOnly() ? "1" : "0";
                r["openLines"] = std::to_string(log.errors().size());
                if (!log.errors().empty()) r["line"] = log.errors()[0];
                r["Cash"] = std::to_string(store->getInt("Cash", -1));
                r["LevelNumber"] = std::to_string(store->getInt("LevelNumber", -1));
                r["Bus0"] = store->getString("Bus0");
                for (const auto& [k, v] : writes) store->setInt(k, v);
                bool readBack = true;
                for (const auto& [k, v] : writes) readBack = readBack && store->getInt(k) == v;
                r["readBack"] = readBack ? "1" : "0";
                r["lines"] = std::to_string(log.errors().size());
                // Never closed: the -wal and -shm stay behind with the last writes, as when killed.
                if (die) return (void)store.release();
                store.reset();
                r["closeLines"] = std::to_string(log.errors().size());
            },
            fullDisk);
    }

    // Three launches: the last good copy holds the values at the start of the third.
    void threeLaunches(bool dieInThird = false) {
        Report a = play({{"Cash", 100}, {"LevelNumber", 3}});
        ASSERT_EQ(a.count("setuid"), 0u) << "cannot become the player";
        setStringAsPlayer("Bus0", "Purchased");
        play({{"Cash", 250}, {"LevelNumber", 4}});
        Report c = play({{"Cash", 400}}, dieInThird);
        ASSERT_EQ(c["openLines"], "0") << c["line"];
        ASSERT_EQ(c["Cash"], "250");
    }
    void setStringAsPlayer(const std::string& key, const std::string& value) {
        asPlayer([&](Report&) {
            Log log;
            log.setEcho(false);
            ProgressStore::open(file(), log)->setString(key, value);
        });
    }

    bool asRoot_ = false;
    fs::path top_, dir_;
};

struct Env {
    const char* name;
    bool needsRoot;   // a row that mounts a file system of its own, or makes files of another user
    bool fullDisk;    // the full disk injected through the VFS
    bool dieInThird;  // the third launch leaves its -wal behind
    std::function<void(const fs::path&file, bool asRoot)> apply, undo;
    // What the next launch sees.
    bool inMemory, readOnly;
    const char* says;  // part of its one line
    int cash;          // -1: absent
    // After the trouble is gone: what the player keeps, and whether the file was set aside.
    int cashAfter;
    bool setAside;
};

void chmodOrFail(const fs::path& p, mode_t mode) { ASSERT_EQ(chmod(p.c_str(), mode), 0) << p; }

// Journal files owned by someone else: root's, when the player is nobody; unreadable ones
// otherwise.
void foreignJournals(const fs::path& file, bool asRoot) {
    for (const char* suffix : {"-wal", "-shm"}) {
        const fs::path p = fs::path(file) += suffix;
        ASSERT_TRUE(fs::exists(p)) << p;
        if (asRoot) {
            ASSERT_EQ(chown(p.c_str(), 0, 0), 0);
        }
        chmodOrFail(p, asRoot ? 0600 : 0);
    }
}
// Another user's, as a run of theirs that was killed leaves them: readable, not writable.
void readableForeignJournals(const fs::path& file, bool) {
    for (const char* suffix : {"-wal", "-shm"}) {
        const fs::path p = fs::path(file) += suffix;
        ASSERT_TRUE(fs::exists(p)) << p;
        ASSERT_EQ(chown(p.c_str(), 0, 0), 0);
        chmodOrFail(p, 0644);
    }
}
void ownJournals(const fs::path& file, bool asRoot) {
    for (const char* suffix : {"-wal", "-shm"}) {
        const fs::path p = fs::path(file) += suffix;
        if (asRoot) {
            ASSERT_EQ(chown(p.c_str(), kPlayer, kPlayer), 0);
        }
        chmodOrFail(p, 0644);
    }
}

void truncateTo(const fs::path& file, double part, uintmax_t bytes) {
    fs::resize_file(file, part >= 0 ? static_cast<uintmax_t>(static_cast<double>(fs::file_size(file)) * part) : bytes);
}

const auto nothing = [](const fs::path&, bool) {};

void setByte(const fs::path& file, size_t at, char value) {
    std::string bytes = readBytes(file);
    ASSERT_GT(bytes.size(), at);
    bytes[at] = value;
    writeBytes(file, bytes);
}

fs::path unmounted(const fs::path& file) { return file.parent_path() / "unmounted-drive" / "progress.db"; }

const Env kEnvironments[] = {
    // Faults: the file stays, this launch cannot save, every earlier write is kept.
    {"full disk, a small file system", true, false, false,
     [](const fs::path& f, bool) {
         mountSmall(f.parent_path(), 256 * 1024);
         fillUp(f.parent_path());
     },
     [](const fs::path& f, bool) { fs::remove(f.parent_path() / "filler"); }, false, true, "No space left on device",
     400, 400, false},
    {"full disk, injected", false, true, false, nothing, nothing, false, true, "will not be saved", 400, 400, false},
    {"read-only file system", true, false, false,
     [](const fs::path& f, bool) {
         mountSmall(f.parent_path(), 1024 * 1024);
         remount(f.parent_path(), true);
     },
     [](const fs::path& f, bool) { remount(f.parent_path(), false); }, false, true, "is read-only", 400, 400, false},
    {"read-only file", false, false, false, [](const fs::path& f, bool) { chmodOrFail(f, 0444); },
     [](const fs::path& f, bool) { chmodOrFail(f, 0644); }, false, true, "is read-only", 400, 400, false},
    {"read-only folder", false, false, false, [](const fs::path& f, bool) { chmodOrFail(f.parent_path(), 0555); },
     [](const fs::path& f, bool) { chmodOrFail(f.parent_path(), 0755); }, false, true, "will not be saved", 400, 400,
     false},
    {"foreign -wal with the last writes", false, false, true, foreignJournals, ownJournals, true, false,
     "will not be saved", -1, 400, false},
    {"foreign -wal and -shm, readable", true, false, true, readableForeignJournals, ownJournals, true, false,
     "of another user", -1, 400, false},
    {"a link to a drive not mounted", false, false, false,
     [](const fs::path& f, bool) {
         fs::rename(f, fs::path(f) += ".elsewhere");
         fs::create_symlink(unmounted(f), f);
     },
     [](const fs::path& f, bool) {
         // Left as the player made it.
         ASSERT_TRUE(fs::is_symlink(f));
         ASSERT_EQ(fs::read_symlink(f), unmounted(f));
         fs::remove(f);
         fs::rename(fs::path(f) += ".elsewhere", f);
     },
     true, false, "unmounted-drive/progress.db, which is not there", -1, 400, false},
    // Damage: set aside, and the values of the last start come back from the last good copy.
    {"write version 3 in the header (byte 18)", false, false, false, [](const fs::path& f, bool) { setByte(f, 18, 3); },
     nothing, false, false, "read-only although", 250, 250, true},
    {"truncated to 0", false, false, false, [](const fs::path& f, bool) { truncateTo(f, -1, 0); }, nothing, false,
     false, "restored", 250, 250, true},
    {"truncated to 1", false, false, false, [](const fs::path& f, bool) { truncateTo(f, -1, 1); }, nothing, false,
     false, "restored", 250, 250, true},
    {"truncated to 100", false, false, false, [](const fs::path& f, bool) { truncateTo(f, -1, 100); }, nothing, false,
     false, "restored", 250, 250, true},
    {"truncated to half", false, false, false, [](const fs::path& f, bool) { truncateTo(f, 0.5, 0); }, nothing, false,
     false, "restored", 250, 250, true},
    {"a folder in its place", false, false, false,
     [](const fs::path& f, bool asRoot) {
         fs::rename(f, fs::path(f) += ".elsewhere");
         fs::create_directory(f);
         if (asRoot) {
             ASSERT_EQ(chown(f.c_str(), kPlayer, kPlayer), 0);
         }
     },
     nothing, false, false, "restored", 250, 250, true},
};

TEST_F(StoreEnvironment, EachTroubleKeepsWhatThePlayerHas) {
    std::string skipped;
    for (const Env& env : kEnvironments) {
        SCOPED_TRACE(env.name);
        if (env.needsRoot && !privateMounts()) {
            skipped += std::string(skipped.empty() ? "" : ", ") + env.name;
            continue;
        }
        if (privateMounts()) umount2(dir_.c_str(), MNT_DETACH);
        for (const auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
        threeLaunches(env.dieInThird);
        if (HasFatalFailure()) return;
        const std::string before = readBytes(file());
        env.apply(file(), asRoot_);
        if (HasFatalFailure()) return;
        const std::string damaged = fs::is_regular_file(file()) ? readBytes(file()) : std::string();

        Report r = play({{"Cash", 999}}, false, env.fullDisk);
        EXPECT_EQ(r["inMemory"], env.inMemory ? "1" : "0");
        EXPECT_EQ(r["readOnly"], env.readOnly ? "1" : "0");
        ASSERT_EQ(r["openLines"], "1") << r["line"];
        EXPECT_NE(r["line"].find(file().string()), std::string::npos) << r["line"];
        EXPECT_NE(r["line"].find(env.says), std::string::npos) << r["line"];
        EXPECT_EQ(r["Cash"], std::to_string(env.cash)) << r["line"];
        EXPECT_EQ(r["readBack"], "1");  // the launch goes on with what it wrote
        // Said once: neither the write nor the close adds a line.
        EXPECT_EQ(r["lines"], "1");
        EXPECT_EQ(r["closeLines"], "1");

        env.undo(file(), asRoot_);
        const fs::path aside = fs::path(file()) += ".damaged-1";
        EXPECT_EQ(fs::exists(aside), env.setAside);
        if (env.setAside && fs::is_regular_file(aside)) {
            EXPECT_EQ(readBytes(aside), damaged);
        }
        Report after = play({});
        EXPECT_EQ(after["Cash"], std::to_string(env.setAside ? 999 : env.cashAfter)) << after["line"];
        EXPECT_EQ(after["openLines"], "0") << after["line"];
        if (env.setAside) continue;
        EXPECT_EQ(after["LevelNumber"], "4");
        EXPECT_EQ(after["Bus0"], "Purchased");
    }
    // Only root can mount a small file system; the injected full disk stands in for it.
    if (!skipped.empty()) std::printf("not run here (needs root to mount): %s\n", skipped.c_str());
}

TEST_F(StoreEnvironment, RandomByteFlipsAreSetAsideOrHarmless) {
    int setAside = 0;
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        for (const auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
        threeLaunches();
        if (HasFatalFailure()) return;
        std::string bytes = readBytes(file());
        std::mt19937 rng(seed);
        for (int i = 0; i < 16; ++i) bytes[rng() % bytes.size()] ^= static_cast<char>(1 + rng() % 255);
        writeBytes(file(), bytes);

        Report r = play({{"Cash", 999}});
        EXPECT_EQ(r["inMemory"], "0");
        ASSERT_LE(std::stoi(r["openLines"]), 1) << r["line"];
        const fs::path aside = fs::path(file()) += ".damaged-1";
        if (fs::exists(aside)) {
            ++setAside;
            EXPECT_EQ(readBytes(aside), bytes);
            EXPECT_NE(r["line"].find(file().string()), std::string::npos) << r["line"];
            EXPECT_EQ(r["Cash"], "250") << r["line"];
        }
        EXPECT_EQ(play({})["Cash"], "999");
    }
    EXPECT_GT(setAside, 0) << "no flip was ever noticed";
}

// One flipped bit anywhere in the file: the launch either says so and goes on from the last
// good copy, or reads every value as it was written. No value changes without a line.
TEST_F(StoreEnvironment, NoBitFlipChangesAValueWithoutALine) {
    threeLaunches();
    if (HasFatalFailure()) return;
    const fs::path copy = ProgressStore::lastGoodCopy(file());
    const std::string bytes = readBytes(file()), copyBytes = readBytes(copy);
    ASSERT_FALSE(fs::exists(fs::path(file()) += "-wal"));
    std::mt19937 rng(22);
    int said = 0;
    const int flips = 160;
    for (int n = 0; n < flips; ++n) {
        // Every bit of the header, then bits anywhere.
        const size_t bit = n < 100 ? static_cast<size_t>(n) * 8 + rng() % 8 : rng() % (bytes.size() * 8);
        SCOPED_TRACE("bit " + std::to_string(bit));
        for (const auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
        std::string flipped = bytes;
        flipped[bit / 8] = static_cast<char>(flipped[bit / 8] ^ (1 << (bit % 8)));
        writeBytes(file(), flipped);
        writeBytes(copy, copyBytes);
        if (asRoot_) {
            ASSERT_EQ(chown(file().c_str(), kPlayer, kPlayer), 0);
            ASSERT_EQ(chown(copy.c_str(), kPlayer, kPlayer), 0);
        }
        Report r = play({});
        ASSERT_LE(std::stoi(r["openLines"]), 1) << r["line"];
        if (r["openLines"] == "1") {
            ++said;
            EXPECT_NE(r["line"].find(file().string()), std::string::npos) << r["line"];
            EXPECT_EQ(r["Cash"], "250") << r["line"];
        } else {
            EXPECT_EQ(r["Cash"], "400");
        }
        EXPECT_EQ(r["LevelNumber"], "4") << r["line"];
        EXPECT_EQ(r["Bus0"], "Purchased") << r["line"];
    }
    std::printf("%d of %d flipped bits were noticed, the others changed nothing\n", said, flips);
    EXPECT_GT(said, 0);
}

TEST_F(StoreEnvironment, WhenTheLastGoodCopyIsDamagedTooAFreshStoreStarts) {
    const struct {
        const char* name;
        size_t keep;  // bytes of the copy left
    } cases[] = {{"copy cut to 200 bytes", 200}, {"copy cut to 1 byte", 1}, {"copy cut to nothing", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
        threeLaunches();
        if (HasFatalFailure()) return;
        const fs::path copy = ProgressStore::lastGoodCopy(file());
        ASSERT_TRUE(fs::exists(copy));
        const std::string copyBytes = readBytes(copy).substr(0, c.keep);
        writeBytes(copy, copyBytes);
        fs::resize_file(file(), 1);

        Report r = play({{"Cash", 7}});
        ASSERT_EQ(r["openLines"], "1");
        EXPECT_NE(r["line"].find("damaged too"), std::string::npos) << r["line"];
        EXPECT_NE(r["line"].find("fresh store"), std::string::npos) << r["line"];
        EXPECT_EQ(r["Cash"], "-1");
        EXPECT_EQ(readBytes(fs::path(file()) += ".damaged-1"), "S");
        EXPECT_EQ(readBytes(fs::path(copy) += ".damaged-1"), copyBytes);
        Report after = play({});
        EXPECT_EQ(after["Cash"], "7");
        EXPECT_EQ(after["openLines"], "0") << after["line"];
    }
}

// Damage text from SQLite runs over several lines; the message must stay one line.
TEST_F(StoreEnvironment, DamageMessageIsOneLineNamingTheFile) {
    std::map<std::string, int32_t> many;
    for (int i = 0; i < 300; ++i) many["Level" + std::to_string(i)] = i;
    play(many);
    threeLaunches();
    if (HasFatalFailure()) return;
    // Scribble over the second page: the quick check reports several problems.
    std::string bytes = readBytes(file());
    ASSERT_GT(bytes.size(), 4096u * 2);
    for (size_t i = 4096 + 8; i < 4096 * 2; i += 7) bytes[i] = '\xee';
    writeBytes(file(), bytes);
    Report r = play({});
    ASSERT_EQ(r["openLines"], "1");
    EXPECT_EQ(r["line"].find('\n'), std::string::npos);
    EXPECT_NE(r["line"].find(file().string()), std::string::npos);
}

// A folder name that means something in a URI: the read-only fallback must open this file,
// not another one.
class OddFolderName : public StoreEnvironment {
protected:
    void SetUp() override {
        StoreEnvironment::SetUp();
        dir_ = top_ / "odd %3F?mode=rw#& name";
        fs::create_directory(dir_);
        if (asRoot_) {
            ASSERT_EQ(chown(dir_.c_str(), kPlayer, kPlayer), 0);
        }
    }
};

TEST_F(OddFolderName, ReadOnlyFolderIsStillRead) {
    threeLaunches();
    if (HasFatalFailure()) return;
    chmodOrFail(dir_, 0555);
    Report r = play({{"Cash", 1}});
    chmodOrFail(dir_, 0755);
    EXPECT_EQ(r["readOnly"], "1") << r["line"];
    EXPECT_EQ(r["Cash"], "400") << r["line"];
    EXPECT_EQ(play({})["Cash"], "400");
}

}  // namespace
