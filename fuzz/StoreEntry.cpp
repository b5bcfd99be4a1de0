/*
 * Checks ProgressStore against input of any bytes, in a temporary folder that lasts as long as the
 * process. The low bit of the first byte sends the rest either to operations, which mirrors its
 * writes in a map and compares what it reads, or to fileBytes, which plants the bytes as files and
 * watches how the store opens them. Both then use a second open to see whether writes last. The
 * folder is emptied around a run, so one input's files do not reach the next.
 */
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <variant>

#include "fuzz/FuzzEntries.h"
#include "platform/core/Log.h"
#include "platform/services/ProgressStore.h"

namespace fs = std::filesystem;

namespace fuzzing {
namespace {

// One folder per process, emptied before each input; on a memory file system when there is one.
struct Folder {
    fs::path path;
    // mkdtemp fills in the X's in the string's own buffer. If it fails, path stays empty, and
    // store then turns inputs away.
    Folder() {
        std::error_code ec;
        fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string pattern = (base / "busgame-fuzz-store-XXXXXX").string();
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~Folder() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

const fs::path& folder() {
    static const Folder dir;
    return dir.path;
}

void emptyFolder() {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder(), ec)) fs::remove_all(e.path(), ec);
}

std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Turns the input into values. Reading past the end gives zeros instead of failing, so a short
// input still makes complete operations.
struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool more() const { return at < size; }
    uint8_t byte() { return at < size ? data[at++] : 0; }
    std::string text(size_t maxLen) {
        // One byte gives the length: with maxLen 12, a byte of 14 means 14 % 13 = 1 character. The
        // text is shorter if the input ends first.
        size_t n = byte() % (maxLen + 1);
        std::string s;
        while (n-- && more()) s += static_cast<char>(byte());
        return s;
    }
    int32_t int32() {
        // Highest byte first: 0, 0, 1, 2 gives 258. The shifts are unsigned to stay clear of
        // signed overflow.
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = v << 8 | byte();
        return static_cast<int32_t>(v);
    }
};

using Value = std::variant<int32_t, std::string>;

// A null want means the key must be absent. A value read as the other type must look like a
// missing key: an integer reads as an empty text, and a text as the default 17.
void checkKey(const ProgressStore& store, const std::string& key, const Value* want, const char* when) {
    const bool isInt = want && std::holds_alternative<int32_t>(*want);
    const int32_t i = store.getInt(key, 17);
    const std::string s = store.getString(key);
    if (store.hasKey(key) != (want != nullptr)) fail(std::string(when) + ": hasKey is wrong for a key");
    if (i != (isInt ? std::get<int32_t>(*want) : 17)) fail(std::string(when) + ": an integer did not read back");
    if (s != (want && !isInt ? std::get<std::string>(*want) : std::string()))
        fail(std::string(when) + ": a text did not read back");
}

// Keys and values of any bytes: every write reads back, in this launch and the next.
void operations(Reader in) {
    const fs::path file = folder() / "progress.db";
    Log log;
    log.setEcho(false);
    std::map<std::string, Value> model;
    {
        auto store = ProgressStore::open(file, log);
        while (in.more()) {
            const uint8_t op = in.byte() % 4;
            const std::string key = in.text(12);
            if (op == 0) {
                const int32_t v = in.int32();
                store->setInt(key, v);
                model[key] = v;
            } else if (op == 1) {
                const std::string v = in.text(40);
                store->setString(key, v);
                model[key] = v;
            } else if (op == 2) {
                const int32_t delta = in.int32();
                const Value* was = model.count(key) ? &model[key] : nullptr;
                // Adding to a missing key or to a text counts from 0, and the key holds an integer
                // afterwards.
                const int32_t base = was && std::holds_alternative<int32_t>(*was) ? std::get<int32_t>(*was) : 0;
                const int32_t sum = ProgressStore::saturatingAdd(base, delta);
                if (store->addInt(key, delta) != sum) fail("addInt returned the wrong sum");
                model[key] = sum;
            }
            auto it = model.find(key);
            checkKey(*store, key, it == model.end() ? nullptr : &it->second, "same launch");
        }
    }
    // The first store has gone out of scope, so this one has to find the values in the file.
    auto store = ProgressStore::open(file, log);
    for (const auto& [key, value] : model) checkKey(*store, key, &value, "next launch");
    if (!log.errors().empty()) fail("the store said: " + log.errors().front());
}

// Any bytes as the store file, and any as its last good copy: the open says at most one line
// on one line, keeps what it moves aside byte for byte, and the store then works.
void fileBytes(Reader in) {
    const fs::path file = folder() / "progress.db";
    const size_t split = in.more() ? in.data[in.at++] : 0;
    const size_t rest = in.size - in.at;
    // Of 100 bytes, a split of 51 gives 20 to the store file and 80 to the copy; 255 leaves
    // nothing for the copy, which is then not written.
    const size_t mainSize = rest * split / 255;
    const std::string mainBytes(reinterpret_cast<const char*>(in.data + in.at), mainSize);
    const std::string copyBytes(reinterpret_cast<const char*>(in.data + in.at + mainSize), rest - mainSize);
    {
        std::ofstream(file, std::ios::binary) << mainBytes;
        if (!copyBytes.empty()) std::ofstream(ProgressStore::lastGoodCopy(file), std::ios::binary) << copyBytes;
    }
    Log log;
    log.setEcho(false);
    {
        auto store = ProgressStore::open(file, log);
        if (log.errors().size() > 1) fail("more than one line at open: " + log.errors()[1]);
        for (const auto& line : log.errors()) {
            if (line.find('\n') != std::string::npos) fail("a line with a line break");
            if (line.find(file.string()) == std::string::npos) fail("a line that does not name the file");
        }
        // A copy SQLite would take for an empty store must never count as restored.
        static const std::string kHeader("SQLite format 3", 16);
        // The count of 16 takes in the literal's closing zero byte. A copy shorter than that
        // compares as different, so calling it restored fails too.
        if (!log.errors().empty() && log.errors()[0].find("restored") != std::string::npos &&
            copyBytes.compare(0, kHeader.size(), kHeader) != 0)
            fail("restored a last good copy that is no SQLite file");
        const fs::path aside = folder() / "progress.db.damaged-1";
        if (fs::exists(aside) && readBytes(aside) != mainBytes) fail("the damaged file was not kept as it was");
        // A store in memory leaves nothing on disk for the second open to find.
        if (store->isInMemory()) return;
        store->setInt("Cash", 5000);
        store->setString("Bus0", "Purchased");
    }
    auto store = ProgressStore::open(file, log);
    if (store->getInt("Cash") != 5000 || store->getString("Bus0") != "Purchased")
        fail("a write to a recovered store did not come back");
}

}  // namespace

// First byte: odd runs the bytes as store files, even as a list of operations.
int store(const uint8_t* data, size_t size) {
    // -1 asks libFuzzer to keep the input out of its corpus. The folder is tested before any file
    // is written, as an empty path would put progress.db in the current directory.
    if (size < 1 || folder().empty()) return -1;
    emptyFolder();
    Reader in{data, size, 1};
    if (data[0] & 1)
        fileBytes(in);
    else
        operations(in);
    emptyFolder();
    return 0;
}

}  // namespace fuzzing
