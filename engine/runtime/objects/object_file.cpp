#include "runtime/objects/object_file.h"

#include "runtime/io/file.h"
#include "runtime/objects/object_block.h"
#include "runtime/objects/session.h"

namespace zyn {
namespace {

constexpr size_t kFirstPieceBytes = 64 * 1024;
constexpr size_t kMaxBlockBytes = INT32_MAX / 2;  // doubling the buffer must stay within the heap's limit

// Pulls one block at a time through a caller's callback.
class BlockSource {
public:
    BlockSource(zynReadFunc read, void* context) : read_(read), context_(context) {}

    // The engine's own file callback can tell what its file still holds; other inputs are of unknown length.
    std::optional<uint64_t> bytesLeft() const {
        if (read_ != fileReadFunc) return std::nullopt;
        return File::bytesLeftIn(static_cast<std::FILE*>(context_));
    }

    std::span<const uint8_t> block() const { return block_; }

    int readLengthField() {
        block_.clear();
        return extendTo(kLengthFieldBytes);
    }

    // A damaged length must not ask for memory that the input does not fill. So a block that runs past the end of
    // its file is refused at once, and from an input of unknown length the buffer grows only as data arrives.
    bool readBody(size_t length) {
        const std::optional<uint64_t> left = bytesLeft();
        if (left && length > *left) return false;
        const size_t end = kLengthFieldBytes + length;
        while (block_.size() < end) {
            const size_t next = left ? end : std::min(end, std::max(kFirstPieceBytes, 2 * block_.size()));
            if (next > kMaxBlockBytes || extendTo(next) != ZYN_READ_OK) return false;
        }
        return true;
    }

private:
    int extendTo(size_t end) {
        size_t filled = block_.size();
        block_.resize(end);
        while (filled < end) {
            int status = ZYN_READ_OK;
            const size_t delivered = read_(block_.data() + filled, 1, end - filled, context_, &status);
            if (status != ZYN_READ_OK) return status;
            if (delivered > end - filled) return ZYN_READ_ERROR;
            if (delivered == 0) return ZYN_READ_END;  // asking again would spin
            filled += delivered;
        }
        return ZYN_READ_OK;
    }

    zynReadFunc read_;
    void* context_;
    HeapVector<uint8_t> block_;
};

std::nullopt_t refuse(zynSession_t* session, const char* text) {
    fail(session, text);
    return std::nullopt;
}

bool serialise(zynSession_t* session, const objList* list, WireWriter& out) {
    int64_t total = 0;
    for (const objList* node = list; node; node = node->next) {
        if (!objBlockSize(session, *node->object, total)) return false;
    }
    out.reserve(static_cast<size_t>(total));
    for (const objList* node = list; node; node = node->next) {
        if (!objWriteBlock(session, *node->object, out)) return false;
    }
    return true;
}

bool writeFile(zynSession_t* session, std::span<const uint8_t> bytes, const char* path) {
    File file = File::openForWriting(path);
    if (!file) return fail(session, "zynObjWrite failed: Could not open file ", quoted(path));
    const bool written = bytes.empty() || std::fwrite(bytes.data(), bytes.size(), 1, file.get()) == 1;
    if (!file.close() || !written) return fail(session, "zynObjWrite failed: Error writing output file ", quoted(path));
    return true;
}

}  // namespace

size_t fileReadFunc(void* buffer, size_t itemSize, size_t itemCount, void* file, int* status) {
    auto* stream = static_cast<std::FILE*>(file);
    const size_t itemsRead = std::fread(buffer, itemSize, itemCount, stream);
    if (status) *status = itemsRead == itemCount ? ZYN_READ_OK : std::feof(stream) ? ZYN_READ_END : ZYN_READ_ERROR;
    return itemsRead;
}

std::optional<ObjectList> readObjectList(zynSession_t* session, zynReadFunc read, void* context) {
    BlockSource source(read, context);
    ObjectList objects;
    for (;;) {
        const int status = read ? source.readLengthField() : ZYN_READ_ERROR;
        if (status == ZYN_READ_END) return objects;  // up to three stray bytes are tolerated
        if (status != ZYN_READ_OK) return refuse(session, "objReadFunc failed: Error reading object header");

        WireReader header(source.block());
        const std::optional<int32_t> length = objReadLength(session, header);
        if (!length) return std::nullopt;
        if (!source.readBody(static_cast<size_t>(*length))) return refuse(session, kTruncatedText);

        ObjectPtr object = objReadBlock(session, source.block());
        if (!object) return std::nullopt;
        objects.append(std::move(object));
    }
}

}  // namespace zyn

using namespace zyn;

objList* objReadFunc(zynSession_t* session, zynReadFunc read, void* context) {
    std::optional<ObjectList> objects = readObjectList(session, read, context);
    return objects ? objects->release() : nullptr;
}

objList* zynObjRead(zynSession_t* session, const char* path) {
    const File file = File::openForReading(path);
    if (!file) return fail(session, "zynObjRead failed: Could not open raw file ", quoted(path));
    return objReadFunc(session, fileReadFunc, file.get());
}

int zynObjWrite(zynSession_t* session, const objList* list, const char* path) {
    WireWriter out;
    return serialise(session, list, out) && writeFile(session, out.bytes(), path) ? 0 : -1;
}
