// The RIFF container: a form that holds chunks, each a four-character id, a length and its data, padded to an even
// size. A failure leaves its text in the result.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string_view>

#include "runtime/io/result_text.h"

namespace zyn {

// As the file states it: the data may not all be there.
struct RiffChunk {
    int64_t offset;  // of the data, from the start of the file
    uint32_t length;
};

class RiffReader {
public:
    RiffReader(GS_Result& result, std::FILE* file);

    // The form's length counts its type while its offset lies behind that, so it reaches four bytes too far.
    std::optional<RiffChunk> riffFindForm(std::string_view formType);
    std::optional<RiffChunk> riffFindChunk(std::string_view id, const RiffChunk& form);

    // Ask before trusting a length with an allocation.
    bool holdsAllOf(const RiffChunk& chunk) const { return chunk.offset + chunk.length <= fileSize_; }

    // Fills `bytes` from the start of the chunk's data. Leaves no text.
    bool read(const RiffChunk& chunk, std::span<uint8_t> bytes) { return seekTo(chunk.offset) && readNext(bytes); }

private:
    struct Search;

    std::optional<RiffChunk> find(const Search& search);
    bool seekTo(int64_t offset);
    bool readNext(std::span<uint8_t> bytes);

    GS_Result& result_;
    std::FILE* file_;
    int64_t fileSize_;
};

// Writes in small pieces. False, with errno set, when one of them makes no progress.
bool writeChunked(std::span<const std::byte> bytes, std::FILE* file);

}  // namespace zyn
