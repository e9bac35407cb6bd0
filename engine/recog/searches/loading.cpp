// Making a search handle from a file, a read callback or a static table.
#include "recog/recognizer/raw_values.h"
#include "recog/recognizer/recognizer.h"
#include "recog/searches/new_handle.h"
#include "runtime/base/fixed_point.h"
#include "runtime/io/file.h"
#include "runtime/objects/object_file.h"
#include "runtime/objects/session.h"
#include "search/record/versions.h"
#include "zyn/search.h"

namespace zyn {
namespace {

// The callback's loader, too, reports under this name.
constexpr const char* kFromFileFailed = "zynSearchCreateFromFile failed: ";
constexpr const char* kFromStaticFailed = "zynSearchCreateFromStatic failed: ";

// The floats in a search file's "raw" object.
constexpr size_t kLongPenaltyValue = 0;
constexpr size_t kDelayMsValue = 1;

// What readSearchFile gathers from one file. The penalty stays empty unless a raw object brings
// one that is not negative, and the search stays null if the file holds raw objects only.
struct SearchFile {
    Owned<searchfC16> search;
    std::optional<float> longPenalty;
};

// The points in which loading from a file and from a static table differ, as createDecoder sees
// them.
struct DecoderChoices {
    uint16_t nbest;
    std::optional<float> longPenalty;  // in place of the decoder's default
    bool nbestRecordsPhones;           // if the result level asks for them
};

// Null for an object that is no search of an older layout.
Owned<searchfC16> upgradeObject(const typedObject& object) {
    // The object is only read here, and the upgraded search is a record of the current layout that
    // the caller owns. A further old layout needs its own line.
    if (const auto* search = recordAs<searchfC12>(object)) return upgradeSearch(*search);
    if (const auto* search = recordAs<searchfC13>(object)) return upgradeSearch(*search);
    if (const auto* search = recordAs<searchfC14>(object)) return upgradeSearch(*search);
    if (const auto* search = recordAs<searchfC15>(object)) return upgradeSearch(*search);
    return nullptr;
}

// The delay is the recogniser's setting, so it goes there at once, whatever becomes of the search.
void applyRawValues(const RawObject& raw, SearchFile& file, zynRecog& recog) {
    // An empty optional compares as less than any number, so this one test turns away both a
    // missing value and a negative one. With -1 in the file, longPenalty stays empty and
    // createDecoder falls back to its default.
    if (const auto penalty = rawValueAt<float>(raw, kLongPenaltyValue); penalty >= 0.0f) file.longPenalty = penalty;
    if (const auto delayMs = rawValueAt<float>(raw, kDelayMsValue)) {
        // The fraction is cut off, not rounded: 250.9 is stored as 250. Without a value in the
        // file the recogniser keeps the delay it had.
        recog.settings.delayMs = static_cast<uint16_t>(truncateToInt(*delayMs));
    }
}

// The whole list is read before a decoder is made, so a raw object takes effect whether it stands
// before or after the search. At most one search is accepted, while its absence is no error here.
bool readSearchFile(zynSession_t* session, const ObjectList& objects, zynRecog& recog, SearchFile& file) {
    bool sawRaw = false;
    for (typedObject& object : objects) {
        if (const auto* raw = recordAs<RawObject>(object)) {
            // The exchange returns the former value, so the first raw object is applied and later
            // ones are skipped without an error.
            if (!std::exchange(sawRaw, true)) applyRawValues(*raw, file, recog);
            continue;
        }
        // On a match the record moves out of the list into `search`. The older layouts are tried
        // only if that yields nothing.
        Owned<searchfC16> search = takeRecord<searchfC16>(object);
        // Taken before the upgrade, so the flags are tested only on a search that was stored in
        // the current layout.
        const bool isFuture = search && (search->flags & kSearchFutureFlags);
        if (!search) search = upgradeObject(object);

        // Covers both an object of unknown type and a second search. It comes before the test for
        // future flags, so a second search that has them is reported with this text.
        if (!search || file.search) return fail(session, kFromFileFailed, "Unsupported search type");
        if (isFuture) {
            return fail(session, kFromFileFailed,
                        "File contains an unsupported (future) version of the search object.");
        }
        file.search = std::move(search);
    }
    return true;
}

// Gives the handle the decoder that the search calls for. False when the search is damaged or made for another model.
bool createDecoder(zynSearch& handle, const searchfC16& search, zynRecog& recog, const DecoderChoices& choices) {
    const HeapVector<const Names*> names = namesListOf(recog);
    // The search must have been built for as many models as the recogniser has lists of names.
    if (names.size() != search.numModels) return false;

    const uint16_t phoneLevel = recog.settings.wantsPhoneAlignment() ? kLevelPhones : 0;
    // The two kinds fall back differently when no long penalty is chosen: spotting keeps the
    // default in FastSearchSettings, N-best takes the model's longpen.
    if (isSpottingSearch(search)) {
        FastSearchSettings settings{
            .shortPenalty = recog.model.shortpen, .levelFlags = phoneLevel, .endDelayMs = recog.settings.delayMs};
        settings.longPenalty = choices.longPenalty.value_or(settings.longPenalty);
        handle.fastState = initFastSearch(search, names, settings);
    } else {
        // Phone records need both the caller's choice and the recogniser's wish for phone
        // alignment. Spotting above looks at the wish alone.
        handle.nbestState = createNbestState(search, names,
                                             {.shortPenalty = recog.model.shortpen,
                                              .longPenalty = choices.longPenalty.value_or(recog.model.longpen),
                                              .levelFlags = choices.nbestRecordsPhones ? phoneLevel : uint16_t{0},
                                              .nbest = choices.nbest});
    }
    // Whichever decoder was tried, a null one shows up here. The last spot is cleared only after
    // this test, so a failed load leaves it in place.
    if (!handle.decoder()) return false;
    recog.utterance.lastSpot.reset();
    return true;
}

}  // namespace
}  // namespace zyn

using namespace zyn;

// The file needs to stay open only during this call, since the objects are read completely before
// it returns.
zynSearch* zynSearchCreateFromFile(zynSession_t* session, zynRecog* recog, const char* path, uint16_t nbest) {
    const File file = File::openForReading(path);
    if (!file) return fail(session, kFromFileFailed, "Could not open file ", quoted(path));
    return zynSearchCreateFromFunc(session, recog, fileReadFunc, file.get(), nbest);
}

zynSearch* zynSearchCreateFromFunc(zynSession_t* session, zynRecog* recog, zynReadFunc read, void* context,
                                   uint16_t nbest) {
    // The session comes first because the later failures are reported through it.
    if (!session || !checkNbest(session, "zynSearchCreateFromFunc", nbest)) return nullptr;
    if (!recog || recog->isStub()) return fail(session, kFromFileFailed, "Recog object not found.");

    const std::optional<ObjectList> objects = readObjectList(session, read, context);
    if (!objects) return nullptr;
    if (objects->empty()) return fail(session, kFromFileFailed, "No search object found");
    SearchFile file;
    if (!readSearchFile(session, *objects, *recog, file)) return nullptr;

    // The handle owns the search before the decoder is made, because the decoder goes on referring
    // to that record. Later failures free both through the handle.
    HeapPtr<zynSearch> handle = newHandle(recog->model, std::move(file.search));
    // A file with raw objects only has set the recogniser's delay by now. It gives a handle
    // without search or decoder, and the checks below are skipped.
    if (!handle->ownedSearch) return handle.release();
    const searchfC16& search = *handle->ownedSearch;

    // The periods must be equal, as nothing is converted: a search for 10 ms frames is refused by
    // a recogniser with 15 ms frames.
    if (search.frameMs != recog->frontEnd.framePeriodMs) {
        return fail(session, kFromFileFailed, "Acoustic model and search have different frame rates.");
    }
    if (!createDecoder(*handle, search, *recog, {nbest, file.longPenalty, false})) {
        return fail(session, kFromFileFailed, isSpottingSearch(search) ? "Initialization 2" : "Initialization 1",
                    ": Search incompatible with language pack");
    }
    return handle.release();
}

zynSearch* zynSearchCreateFromStatic(zynSession_t* session, zynRecog* recog, const zynSearchTable* table,
                                     uint16_t index, uint16_t nbest) {
    if (!session) return nullptr;
    if (!recog || recog->isStub()) return fail(session, kFromStaticFailed, "Recog object not found");
    if (!checkNbest(session, "zynSearchCreateFromStatic", nbest)) return nullptr;
    // Valid indexes run from 0 to count - 1, so an empty table refuses each index.
    if (!table || index >= table->count) return fail(session, kFromStaticFailed, "Search index is out of range");

    // The handle owns no search here. Its decoder refers to the record in the table, which must
    // therefore outlive the handle.
    HeapPtr<zynSearch> handle = newHandle(recog->model, nullptr);
    const searchfC16* search = table->searches[index];
    if (!search || !createDecoder(*handle, *search, *recog, {nbest, std::nullopt, true})) {
        return fail(session, kFromStaticFailed, "During initialization");
    }
    return handle.release();
}
