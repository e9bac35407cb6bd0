/*
 * Turns a recogniser or a search into a list of objects that can be written to a file. Both public
 * functions feed a ListWriter, which copies records, wraps single settings under a key and index,
 * and remembers failures. Callers therefore add everything without checking and learn the outcome
 * from finish.
 */
#include "recog/recognizer/saving.h"

#include "recog/recognizer/model_file.h"
#include "recog/recognizer/raw_values.h"
#include "runtime/objects/object_block.h"

namespace zyn {
namespace {

// Collects objects and remembers whether one could not be made.
class ListWriter {
public:
    template <class Record>
    void add(Owned<Record> record) {
        // One failure spoils the whole list, but the adding goes on. Null here means that an
        // object could not be made, whereas objListAppendCopy takes null as nothing to save.
        failed_ |= !record;
        if (record) objects_.append(std::move(record));
    }

    // Passes over null.
    template <class Record>
    void objListAppendCopy(const Record* record) {
        if (record) add(cloneRecord(*record));
    }

    template <class Value>
    void addSetting(const char* key, int32_t index, Value value) {
        add(makeKeyed<Keyed<Value>>(key, index, std::span(&value, 1)));
    }

    template <class Record>
    void addEmbedded(zynSession_t* session, const char* key, int32_t index, const Record& record) {
        add(objSerializeNamed(session, key, index, kTypeName<Record>, &record));
    }

    // Moves the objects out, so it can be called only once for a writer.
    ObjectList finish() { return failed_ ? ObjectList() : std::move(objects_); }

private:
    ObjectList objects_;
    bool failed_ = false;
};

// The six values carry no names, so their order is part of the format. The whole numbers become
// floats to fit into the same object.
Owned<RawObject> headerOf(const recogRom& model) {
    return rawObjectOf<float>({model.crossmodel, model.shortpen, model.longpen, static_cast<float>(model.garbage),
                               static_cast<float>(model.any), static_cast<float>(model.nota)});
}

void addFrontEnd(zynSession_t* session, ListWriter& list, const featureExtractor& frontEnd) {
    list.objListAppendCopy(frontEnd.mfccConstants());
    const FbankConfig* filterBank = frontEnd.fbankConstants();
    // The context sizes are saved only along with a filter bank.
    if (!filterBank) return;
    list.addEmbedded(session, kFbankKey, kModelIndex, *filterBank);
    list.addSetting(kContextBeforeKey, kModelIndex, static_cast<int32_t>(frontEnd.contextLeft));
    list.addSetting(kContextAfterKey, kModelIndex, static_cast<int32_t>(frontEnd.contextRight));
}

void addVerificationNets(zynSession_t* session, ListWriter& list, const VerificationNets& nets) {
    const auto slotCount = static_cast<int32_t>(nets.numNNSV1());
    list.addSetting(kNetCountKey, kRecognizerIndex, slotCount);
    for (int32_t slot = 0; slot < slotCount; ++slot) {
        const dnnC* net = nets.net(static_cast<size_t>(slot));
        // An empty slot is written as an empty net to keep the numbering. Of three slots with the
        // middle one empty, all three are written, and VerificationNets::put reads a net without
        // content as an empty slot.
        list.addEmbedded(session, kVerificationNetKey, slot, net ? *net : dnnC{});
    }
}

}  // namespace

ObjectList searchToObjList(const zynSearch& search, float longPenalty, float delayMs) {
    // A search without a fast state cannot be saved, and the empty list says so.
    if (!search.fastState) return {};
    ListWriter list;
    list.objListAppendCopy(&search.fastState->search());
    list.add(rawObjectOf<float>({longPenalty, delayMs}));
    return list.finish();
}

ObjectList recogToObjList(zynSession_t* session, const zynRecog& recog, const cnnC* twoLayerNet,
                          const dnnC* multiLayerNet, const zynSearch* search) {
    ListWriter list;
    // The header goes first in the list, ahead of the names and the nets.
    list.add(headerOf(recog.model));
    if (search && search->fastState) list.objListAppendCopy(search->fastState->firstNames());
    addFrontEnd(session, list, recog.frontEnd);
    list.objListAppendCopy(twoLayerNet);
    list.objListAppendCopy(multiLayerNet);
    forEachNoiseSetting(recog.noise,
                        [&](const char* key, auto value) { list.addSetting(key, kRecognizerIndex, value); });
    addVerificationNets(session, list, recog.nnsv);
    list.addSetting(kSvThresholdKey, kRecognizerIndex, recog.SVthresh);
    return list.finish();
}

}  // namespace zyn
