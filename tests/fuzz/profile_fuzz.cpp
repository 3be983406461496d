// Fuzz target for the profile engine's reader and writer.
//
// Input: the file's bytes up to the first NUL, then operations separated by NULs. Each
// operation is an op byte, a size byte (for the reads) and up to three fields separated by
// \x01: section, key, value. Ops: 's' set, 'k' remove key, 'x' remove section, 'r' read a
// value, 'l' list a section's keys, 'n' list sections, 'w' write through the engine.
//
// Checked on every input: the file reads back byte for byte; a set value reads back as
// written, blanks and matching quotes aside; removing a key or section removes its first
// copy; no write
// changes any other section's values; the text written parses to the same document; the
// engine's reads never pass their buffer and always end it with a NUL.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/profile/profile_document.h"
#include "platform/profile/profile_engine.h"
#include "platform/os/text.h"

namespace {

using wendrix::profile::ProfileDocument;
using wendrix::profile::trimBlanks;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}
void check(bool ok, const char* what) {
    if (!ok) fail(what);
}

std::vector<std::string_view> split(std::string_view s, char sep) {
    std::vector<std::string_view> parts;
    for (;;) {
        const size_t at = s.find(sep);
        parts.push_back(s.substr(0, at));
        if (at == std::string_view::npos) return parts;
        s.remove_prefix(at + 1);
    }
}

std::string expectedRead(std::string_view written) {
    std::string_view v = trimBlanks(written);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return std::string(v);
}

// Every (section, key) -> value the document shows, by the sections' first spellings.
using Snapshot = std::vector<std::pair<std::pair<std::string, std::string>, std::string>>;
Snapshot snapshot(const ProfileDocument& doc) {
    Snapshot all;
    for (const std::string& s : doc.sectionNames())
        for (const std::string& k : doc.keyNames(s))
            all.push_back({{s, k}, doc.value(s, k).value_or("<missing>")});
    return all;
}

bool sameName(std::string_view a, std::string_view b) {
    return wendrix::text::equalsIgnoreCase(trimBlanks(a), trimBlanks(b));
}

// Every value of `before` is unchanged in `after`, except those of `section` and `key` (of
// the whole section when key is null).
void checkOthersKept(const Snapshot& before, const ProfileDocument& after,
                     std::string_view section, const std::string* key) {
    for (const auto& [where, value] : before) {
        if (sameName(where.first, section) && (!key || sameName(where.second, *key))) continue;
        check(after.value(where.first, where.second) == value, "a write changed another value");
    }
}

// How many lines of the key the section holds (the first section of its name, the one read).
size_t keyCopies(const ProfileDocument& doc, std::string_view section, std::string_view key) {
    size_t n = 0;
    for (const std::string& k : doc.keyNames(section)) n += sameName(k, key) ? 1 : 0;
    return n;
}

size_t sectionCopies(const ProfileDocument& doc, std::string_view section) {
    size_t n = 0;
    for (const std::string& s : doc.sectionNames()) n += sameName(s, section) ? 1 : 0;
    return n;
}

void checkReparses(const ProfileDocument& doc) {
    const std::string text = doc.text();
    const ProfileDocument again(text);
    check(again.text() == text, "written text does not parse back to itself");
    check(snapshot(again) == snapshot(doc), "written text reads back differently");
}

class ScratchFile {
public:
    ScratchFile() {
        const char* tmp = std::getenv("TMPDIR");
        std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/profile-fuzz-XXXXXX";
        if (!::mkdtemp(dir.data())) fail("no scratch folder");
        folder_ = dir;
        path_ = dir + "/f.ini";
    }
    ~ScratchFile() {
        ::unlink(path_.c_str());
        ::rmdir(folder_.c_str());
    }
    void write(std::string_view bytes) const {
        const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) fail("cannot write scratch file");
        const bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        ::close(fd);
        if (!ok) fail("short write to scratch file");
    }
    std::string read() const {
        std::string bytes;
        const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) fail("cannot read scratch file");
        char chunk[4096];
        ssize_t n;
        while ((n = ::read(fd, chunk, sizeof chunk)) > 0) bytes.append(chunk, static_cast<size_t>(n));
        ::close(fd);
        return bytes;
    }
    const std::string& path() const { return path_; }
    const std::string& folder() const { return folder_; }

private:
    std::string folder_;
    std::string path_;
};

void engineRead(wendrix::ProfileEngine& engine, const ScratchFile& file, const char* section,
                const char* key, unsigned size) {
    // An exact-size heap buffer, so that the sanitizer sees any byte written past it.
    std::unique_ptr<char[]> buffer(size ? new char[size] : nullptr);
    if (size) std::memset(buffer.get(), '#', size);
    const wendrix::DWORD n =
        engine.GetPrivateProfileStringA(section, key, "def  ", buffer.get(), size, file.path().c_str());
    if (size == 0) {
        check(n == 0, "a zero-size read returned characters");
        return;
    }
    check(n < size, "a read returned more than its buffer");
    check(buffer[n] == '\0', "a read did not end with a NUL");
    if (!section || !key) {
        // A list ends in two NULs, its last name's and one more; cut short, its count is
        // size - 2. A key list that is empty gives the default instead.
        const bool list = n == 0 || buffer[n - 1] == '\0' || n + 2 == size;
        const bool copiedDefault = section && std::string_view(buffer.get(), n) == std::string_view("def  ").substr(0, n);
        check(list || copiedDefault, "a list does not end in two NULs");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ScratchFile file;
    static wendrix::ProfileEngine engine(file.folder());

    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string_view> parts = split(input, '\0');
    const std::string_view bytes = parts[0];

    ProfileDocument doc(bytes);
    check(doc.text() == bytes, "a file does not read back byte for byte");

    for (size_t i = 1; i < parts.size() && i <= 16; ++i) {
        const std::string_view op = parts[i];
        if (op.size() < 2) continue;
        const unsigned bufferSize = static_cast<unsigned char>(op[1]);
        const std::vector<std::string_view> f = split(op.substr(2), '\x01');
        const std::string section(f[0]);
        const std::string key(f.size() > 1 ? f[1] : std::string_view());
        const std::string value(f.size() > 2 ? f[2] : std::string_view());
        const Snapshot before = snapshot(doc);
        switch (op[0]) {
        case 's': {
            if (!ProfileDocument::canStore(section, key, value)) break;
            doc.setValue(section, key, value);
            const auto now = doc.value(section, key);
            check(now && *now == expectedRead(value), "a set value does not read back");
            checkOthersKept(before, doc, section, &key);
            checkReparses(doc);
            break;
        }
        case 'k': {
            const size_t copies = keyCopies(doc, section, key);
            doc.removeKey(section, key);
            check(keyCopies(doc, section, key) == (copies ? copies - 1 : 0),
                  "removing a key did not remove exactly its first copy");
            checkOthersKept(before, doc, section, &key);
            checkReparses(doc);
            break;
        }
        case 'x': {
            const size_t copies = sectionCopies(doc, section);
            doc.removeSection(section);
            check(sectionCopies(doc, section) == (copies ? copies - 1 : 0),
                  "removing a section did not remove exactly its first copy");
            checkOthersKept(before, doc, section, nullptr);
            checkReparses(doc);
            break;
        }
        case 'r':
        case 'l':
        case 'n': {
            file.write(doc.text());
            engineRead(engine, file, op[0] == 'n' ? nullptr : section.c_str(),
                       op[0] == 'r' ? key.c_str() : nullptr, bufferSize);
            break;
        }
        case 'w': {
            // The engine's write lands on disk as the document's own edit would.
            file.write(doc.text());
            const char* k = f.size() > 1 ? key.c_str() : nullptr;
            const char* v = f.size() > 2 ? value.c_str() : nullptr;
            ProfileDocument expected = doc;
            if (!k)
                expected.removeSection(section);
            else if (!v)
                expected.removeKey(section, key);
            else if (ProfileDocument::canStore(section, key, value))
                expected.setValue(section, key, value);
            const wendrix::BOOL ok = engine.WritePrivateProfileStringA(section.c_str(), k, v, file.path().c_str());
            const std::string onDisk = file.read();
            check(ok == 1 ? onDisk == expected.text() : onDisk == doc.text(), "the engine wrote something else");
            doc = ProfileDocument(onDisk);
            break;
        }
        default:
            break;
        }
    }
    return 0;
}
