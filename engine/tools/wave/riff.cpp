#include "tools/wave/riff.h"

#include <sys/stat.h>

#include <algorithm>

namespace zyn {
namespace {

constexpr size_t kMaxReadBytes = 1 << 20;
constexpr size_t kMaxWriteBytes = 10000;
constexpr size_t kIdSize = 4;

struct ChunkHead {
    char id[kIdSize];
    uint32_t length;
};

template <class T>
std::span<uint8_t> bytesIn(T& object) {
    return {reinterpret_cast<uint8_t*>(&object), sizeof object};
}

int64_t sizeOf(std::FILE* file) {
    struct stat status;
    return fstat(fileno(file), &status) == 0 ? status.st_size : 0;
}

}  // namespace

struct RiffReader::Search {
    std::string_view id;
    std::string_view formType;  // when not empty, the data must begin with it
    int64_t start;
    int64_t end;
    const char* notFoundText;
    const char* corruptText;
};

RiffReader::RiffReader(GS_Result& result, std::FILE* file) : result_(result), file_(file), fileSize_(sizeOf(file)) {}

std::optional<RiffChunk> RiffReader::riffFindForm(std::string_view formType) {
    return find({"RIFF", formType, 0, fileSize_, "RIFF form type not found", "Corrupt RIFF file"});
}

std::optional<RiffChunk> RiffReader::riffFindChunk(std::string_view id, const RiffChunk& form) {
    return find({id, "", form.offset, form.offset + form.length, "RIFF chunk not found", "corrupt RIFF file"});
}

std::optional<RiffChunk> RiffReader::find(const Search& search) {
    for (int64_t position = search.start; position < std::min(search.end, fileSize_);) {
        if (!seekTo(position)) {
            result_.assign("seek failed");
            return std::nullopt;
        }
        ChunkHead head;
        if (!readNext(bytesIn(head))) break;
        position += sizeof head;

        if (std::string_view(head.id, kIdSize) == search.id) {
            if (search.formType.empty()) return RiffChunk{position, head.length};
            char formType[kIdSize];
            if (!readNext(bytesIn(formType))) break;
            if (std::string_view(formType, kIdSize) == search.formType) {
                return RiffChunk{position + int64_t{kIdSize}, head.length};
            }
        }
        position += int64_t{head.length} + head.length % 2;
    }
    result_.assign(std::ferror(file_) ? search.corruptText : search.notFoundText);
    return std::nullopt;
}

// In steps that fit a 32-bit long, since the device's C library has no fseeko for 64-bit offsets.
bool RiffReader::seekTo(int64_t offset) {
    int origin = SEEK_SET;
    for (; offset > INT32_MAX; offset -= INT32_MAX, origin = SEEK_CUR) {
        if (std::fseek(file_, INT32_MAX, origin) != 0) return false;
    }
    return std::fseek(file_, static_cast<long>(offset), origin) == 0;
}

bool RiffReader::readNext(std::span<uint8_t> bytes) {
    while (!bytes.empty()) {
        const size_t count = std::fread(bytes.data(), 1, std::min(bytes.size(), kMaxReadBytes), file_);
        if (count == 0) return false;
        bytes = bytes.subspan(count);
    }
    return true;
}

bool writeChunked(std::span<const std::byte> bytes, std::FILE* file) {
    while (!bytes.empty()) {
        const size_t count = std::fwrite(bytes.data(), 1, std::min(bytes.size(), kMaxWriteBytes), file);
        if (count == 0) return false;
        bytes = bytes.subspan(count);
    }
    return true;
}

}  // namespace zyn
