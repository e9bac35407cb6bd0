// Building the feature database, and reading it out.
#include "speaker/impostors/feature_db.h"

#include "runtime/base/fixed_point.h"
#include "speaker/subjects/categories.h"
#include "speaker/subjects/refusal.h"
#include "speaker/subjects/row_arrays.h"
#include "speaker/subjects/subjects.h"
#include "zyn/speaker_impostors.h"

namespace zyn {
namespace {

// Stands before the first file and after each, so that every segment has two neighbours.
idxInfo boundaryAt(int32_t frame) { return {.idxCat = kNoContext, .idxFile = -1, .idxStart = frame}; }

// The caller has checked that frames times dimension stays within the block limit, so the product
// fits.
void appendFile(speakerFeatsDB& database, std::span<int16_t* const> frames, int16_t dimension) {
    speakerDBFeats& file = appendAt(database.files, database.numFiles++, {});
    file.fileDims[0] = file.numFrames = wrap32(frames.size());
    file.fileDims[1] = file.frameDim = dimension;
    file.numFileValues = file.numFrames * dimension;
    // Needs the counts above, as the record is all it has to size its arrays by. The rows filled
    // below exist only from here on.
    allocateArrays(file);
    for (size_t frame = 0; frame < frames.size(); ++frame) std::copy_n(frames[frame], dimension, file.fileRows[frame]);
}

// Finds the category's list or starts an empty one. The count goes up only with the second append,
// so that label and list get the same place.
catIdxList& listOf(speakerFeatsDB& database, int16_t category) {
    const std::span<const int16_t> labels = spanOf(database.catLabels, database.numCats);
    const auto place = std::ranges::find(labels, category);
    if (place != labels.end()) return database.catIdxLists[place - labels.begin()];

    appendAt(database.catLabels, database.numCats, category);
    return appendAt(database.catIdxLists, database.numCats++, {});
}

void appendSegment(speakerFeatsDB& database, const idxInfo& segment) {
    catIdxList& list = listOf(database, segment.idxCat);
    // Refers to the entry that the next line adds, so the count must be read before it is raised.
    // In a new database the boundary holds place 0 and the first segment gets 1.
    appendAt(list.idxRefs, list.numIdxRefs++, database.numIdx);
    appendAt(database.idxEntries, database.numIdx++, segment);
}

// A start may equal the frame count, which makes an empty last segment. Once the order is known,
// testing the two ends covers all starts between them.
bool areStartsWithin(std::span<const int32_t> starts, uint32_t frameCount) {
    return starts.empty() ||
           (std::ranges::is_sorted(starts) && starts.front() >= 0 && std::cmp_less_equal(starts.back(), frameCount));
}

// In single precision, which decides where some chunks begin.
std::span<const speakerDBFeats> chunkOf(std::span<const speakerDBFeats> files, uint32_t index, uint32_t count) {
    // Ten files in three chunks begin at 0, 3 and 6, from 3.33 and 6.67 cut down, so the last
    // chunk takes four. The minimum is needed because a very large file count can round up in
    // single precision.
    const auto firstFileOf = [&](uint32_t chunk) {
        const float share = static_cast<float>(chunk) / static_cast<float>(count);
        return std::min<size_t>(truncateToInt(share * static_cast<float>(files.size())), files.size());
    };
    // The end comes from the same formula as the next chunk's start, so chunks leave no gap and
    // share no file.
    return files.first(firstFileOf(index + 1)).subspan(firstFileOf(index));
}

std::optional<FrameRuns> joinFiles(std::span<const speakerDBFeats> files, int16_t dimension) {
    FrameRuns joined(static_cast<uint16_t>(dimension));
    uint32_t expected = 0;
    for (const speakerDBFeats& file : files) {
        // A file without frames may have any dimension, as it adds no rows.
        if (file.numFrames > 0 && file.frameDim != dimension) {
            return refuseValue("Error: different dimensions in DB: %d and %d\n", dimension, file.frameDim);
        }
        joined.addRun(framesOf(file));
        expected += static_cast<uint32_t>(file.numFrames);
    }
    const uint32_t copied = joined.rows().count;
    // framesOf yields no more rows than the stored values cover, so a file that claims more frames
    // than it holds shows up here.
    if (copied != expected) return refuseValue("Error in getFeatsDB: %u != %u\n", copied, expected);
    return joined;
}

}  // namespace

FeatureRows framesOf(const speakerDBFeats& file) {
    return storedRows(spanOf(file.fileData, file.numFileValues), file.numFrames, file.frameDim);
}

}  // namespace zyn

using namespace zyn;

speakerFeatsDB* createFeatsDB(const descript3* names) {
    if (!names) return refuse("Error: createFeatsDB called with NULL names object\n");
    if (!checkNames(*names)) return nullptr;
    auto database = makeRecord<speakerFeatsDB>();
    database->dbCrc = descript2Crc(*names);
    // The index opens with a boundary, so even the first segment has an entry before it.
    appendAt(database->idxEntries, database->numIdx++, boundaryAt(0));
    return database.release();
}

speakerFeatsDB* cloneFeatsDB(const speakerFeatsDB* database) {
    return database ? cloneRecord(*database).release() : nullptr;
}

int Speaker_destroyFeatDB(speakerFeatsDB* database) {
    if (!database) return refuse("Error: Speaker_destroyFeatDB called with NULL object\n");
    RecordDeleter()(database);
    return 1;
}

int Speaker_addFileToFeatsDB(speakerFeatsDB* database, int16_t* const* frames, uint32_t frameCount, int16_t dimension,
                             const int16_t* segmentLabels, const int32_t* segmentStarts, int16_t segmentCount) {
    if (!database) return refuse("Error: featsDB is NULL in Speaker_addFileToFeatsDB\n");
    // No frames is a success that adds neither file nor boundary, whatever the other arguments
    // hold.
    if (frameCount == 0) return 1;
    if (dimension == 0) return refuse("Error: dimension of features is zero\n");
    // The order matters: zero and negative dimensions are out before the division. Dividing the
    // limit instead of multiplying the counts avoids an overflow.
    if (!frames || dimension < 0 || frameCount > kMaxBlockValues / dimension) {
        return refuse("Error: invalid frames in Speaker_addFileToFeatsDB\n");
    }
    // All segments are checked before anything is added, so a refusal leaves the database as it
    // was.
    if ((segmentCount > 0 && (!segmentLabels || !segmentStarts)) ||
        !areStartsWithin(spanOf(segmentStarts, segmentCount), frameCount)) {
        return refuse("Error: invalid segments in Speaker_addFileToFeatsDB\n");
    }

    // The file has to go in before its segments, which refer to it as the last one.
    appendFile(*database, {frames, frameCount}, dimension);
    for (int segment = 0; segment < segmentCount; ++segment) {
        appendSegment(*database, {segmentLabels[segment], database->numFiles - 1, segmentStarts[segment]});
    }
    // Holds the frame count, so the next entry's start also marks the end of the last segment. For
    // 100 frames with segments at 0 and 40, the entries added start at 0, 40 and 100.
    appendAt(database->idxEntries, database->numIdx++, boundaryAt(wrap32(frameCount)));
    return 1;
}

int getFeatsDB(const speakerFeatsDB* database, uint32_t chunkIndex, uint32_t chunkCount, int16_t*** rows,
               int32_t* rowCount, int16_t* dimension) {
    if (!database) return refuse("Error: featsDB is NULL in getFeatsDB\n");
    const std::span<const speakerDBFeats> files = spanOf(database->files, database->numFiles);
    // An empty database counts as success, and the outputs are left untouched.
    if (files.empty()) return 1;
    // This also refuses a count of 0, by which chunkOf would divide.
    if (chunkIndex >= chunkCount) {
        return refuse("Error: chunk index %u >= number of chunks %u\n", chunkIndex, chunkCount);
    }
    // With more chunks than files, some would have to be empty.
    if (chunkCount > files.size()) {
        return refuse("Error: numChunks (%u) is too large; DB allows max of %u\n", chunkCount, database->numFiles);
    }
    if (!rows || !rowCount || !dimension) return refuse("Error: getFeatsDB called with a NULL output\n");

    // The first file of the whole database sets the dimension, so all chunks agree on it.
    std::optional<FrameRuns> chunk = joinFiles(chunkOf(files, chunkIndex, chunkCount), files.front().frameDim);
    if (chunk) chunk->handOutSeparately(*rows, *rowCount, *dimension);
    return chunk.has_value();
}
