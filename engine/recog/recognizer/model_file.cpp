/*
 * Builds a recogniser from the typed objects of an acoustic model. take() handles one object at a
 * time: settings go straight into the recogniser, and nets, names and durations into its owned
 * parts. What can be judged only when everything has been read, such as the filter bank with its
 * context, waits in the reader until finish(), which links the parts, sets up the scorer and
 * checks that the widths agree. The model description merely points into the owned parts, so those
 * must live as long as it is used. A failure at any step leaves the recogniser partly filled.
 */
#include "recog/recognizer/model_file.h"

#include "acoustic/frontend/mfcc_config.h"
#include "recog/recognizer/raw_values.h"
#include "runtime/base/fixed_point.h"
#include "runtime/objects/object_block.h"
#include "runtime/objects/session.h"

namespace zyn {
namespace {

// Marks a setting that no record gave. The gain control option is then left alone, while the
// context counts are handed to the filter bank setup as -1.
constexpr int32_t kNotGiven = -1;
constexpr const char* kDamagedModel = "Error initializing acoustic model";

// "raw" objects have no key; their place among each other says what they are.
enum RawPart { kHeader, kPredefinedCount, kPredefinedWords, kPredefinedPronunciations };

template <class Value>
std::optional<Value> settingIn(const Keyed<Value>& record, std::string_view key, int32_t index) {
    // A record with several values, or none, is no setting, even when its key and index match.
    if (record.index != index || record.valueSpan().size() != 1 || !record.hasKey(key)) return std::nullopt;
    return record.values[0];
}

// Fills the field if the record is its setting. Records hold floats for floats and 32 bits for all integers.
template <class Value, class Field>
void offer(const Keyed<Value>& record, std::string_view key, int32_t index, Field& field) {
    // A record of the other number kind is passed over without an error: a float record "garbage"
    // does not touch the 16-bit field of that name.
    if constexpr (std::is_integral_v<Value> == std::is_integral_v<Field>) {
        if (const std::optional<Value> value = settingIn(record, key, index)) field = static_cast<Field>(*value);
    }
}

std::string_view textIn(const RawObject& raw) {
    return textOf({reinterpret_cast<const char*>(raw.bytes), raw.byteSpan().size()});
}

class ModelReader {
public:
    ModelReader(zynSession_t* session, zynRecog& recog)
        : session_(session), recog_(recog), model_(recog.model), parts_(recog.ownedParts) {}

    bool take(typedObject& object) {
        if (const auto* record = recordAs<KeyedFloat>(object)) takeSetting(*record);
        if (const auto* raw = recordAs<RawObject>(object)) takeRaw(*raw);
        // A later net of the same type replaces an earlier one here, whereas an embedded net is
        // refused when its place is taken. These first branches cannot fail, so they fall through
        // to the final return; the ones below can, and return their own result.
        if (auto net = takeRecord<cnnC>(object)) parts_.twoLayerNet = std::move(net);
        if (auto net = takeRecord<dnnC>(object)) parts_.multiLayerNet = std::move(net);
        if (auto durations = takeRecord<durmodel>(object)) parts_.durations = std::move(durations);

        if (const auto* record = recordAs<KeyedS32>(object)) return takeIntegerSetting(*record);
        if (const auto* record = recordAs<KeyedObject>(object)) return takeEmbedded(*record);
        if (const auto* names = recordAs<descript2>(object)) return takeNames(descript2To3(*names));
        if (auto names = takeRecord<Names>(object)) return takeNames(std::move(names));
        if (auto config = takeRecord<MfccConfig5>(object)) return takeMfcc(imfccddUpgradeConfig(std::move(config)));
        if (auto config = takeRecord<MfccConfig>(object)) return takeMfcc(std::move(config));
        return true;
    }

    // The order is fixed: the later steps read the pointers that describeParts sets, and the net
    // can be compared with the row width only once the front end is set up.
    bool finish() {
        describeParts();
        return setUpFilterBank() && setUpScorer() && checkOtherParts();
    }

private:
    Failure refuse(const char* reason) const { return fail(session_, "zynRecogCreateFromFunc failed: ", reason); }

    // Instantiated for float and for integer records. Each one is offered to all the fields, and
    // offer() sorts out those of the wrong kind, key or index.
    template <class Value>
    void takeSetting(const Keyed<Value>& record) {
        forEachNoiseSetting(recog_.noise,
                            [&](const char* key, auto& field) { offer(record, key, kRecognizerIndex, field); });
        offer(record, kSvThresholdKey, kRecognizerIndex, recog_.SVthresh);
        offer(record, "crossmodel", kModelIndex, model_.crossmodel);
        offer(record, "shortpen", kModelIndex, model_.shortpen);
        offer(record, "longpen", kModelIndex, model_.longpen);
        offer(record, "garbage", kModelIndex, model_.garbage);
        offer(record, "any", kModelIndex, model_.any);
        offer(record, "nota", kModelIndex, model_.nota);
        offer(record, kContextBeforeKey, kModelIndex, contextBefore_);
        offer(record, kContextAfterKey, kModelIndex, contextAfter_);
        offer(record, "fbankAGC", kModelIndex, gainControl_);
    }

    bool takeIntegerSetting(const KeyedS32& record) {
        takeSetting(record);
        const std::optional<int32_t> slots = settingIn(record, kNetCountKey, kRecognizerIndex);
        if (!slots) return true;
        // 0 is a valid count. The sign is tested before the cast, which would turn -1 into a huge
        // size.
        if (*slots < 0 || *slots > VerificationNets::kMaxSlots) return refuse("invalid size of NNSV1 objects");
        recog_.nnsv.setSlotCount(static_cast<size_t>(*slots));
        return true;
    }

    bool takeEmbedded(const KeyedObject& record) {
        // Must come before the index test, since the index of a verification net is its slot: a
        // net for slot 2 would be skipped as belonging to something else.
        if (record.hasKey(kVerificationNetKey)) return takeVerificationNet(record);
        if (record.index != kModelIndex) return true;
        if (record.hasKey("names")) return unwrap(record, parts_.names, "duplicate names");
        if (record.hasKey("nnet")) return unwrap(record, parts_.multiLayerNet, "duplicate dnn acoustic model");
        if (record.hasKey(kFbankKey)) return unwrap(record, filterBank_, "duplicate fbank");
        return true;
    }

    template <class Record>
    bool unwrap(const KeyedObject& record, Owned<Record>& place, const char* whenTaken) {
        // Looks at the place itself, so names or a net that came as a bare object also count as
        // taken.
        if (place) return refuse(whenTaken);
        place = keyedObjectGet<Record>(session_, record);
        return place != nullptr;
    }

    bool takeVerificationNet(const KeyedObject& record) {
        // As an unsigned number a negative index becomes very large, -1 turning into 4294967295,
        // so the one comparison with the slot count refuses it too.
        const auto slot = static_cast<uint32_t>(record.index);
        // This is an exception to the free order of objects: the record with the slot count must
        // come before the verification nets.
        if (recog_.nnsv.numNNSV1() == 0) return refuse("unallocated NNSV1 objects");
        if (slot >= recog_.nnsv.numNNSV1()) return refuse("invalid size of NNSV1 objects");
        Owned<dnnC> net = keyedObjectGet<dnnC>(session_, record);
        if (!net) return false;
        return recog_.nnsv.put(slot, std::move(net)) || refuse(kDamagedModel);
    }

    bool takeNames(Owned<Names> names) {
        if (parts_.names) return refuse("names object already exists");
        parts_.names = std::move(names);
        return true;
    }

    bool takeMfcc(Owned<MfccConfig> config) {
        return featureExtractorInitMfcc(recog_.frontEnd, session_, std::move(config)) == FeatureCode::kOk;
    }

    void takeRaw(const RawObject& raw) {
        // Counts every raw object, so a fifth and later ones match no case and are ignored. The
        // word lists are split with the count from the second object, which is why their places
        // cannot be swapped.
        switch (rawsSeen_++) {
            case kHeader:
                takeHeader(raw);
                break;
            case kPredefinedCount:
                predefinedCount_ = rawValueAt<uint16_t>(raw, 0).value_or(0);
                break;
            case kPredefinedWords:
                parts_.words = Lines(textIn(raw), predefinedCount_);
                break;
            case kPredefinedPronunciations:
                parts_.pronunciations = Lines(textIn(raw), predefinedCount_);
                break;
        }
    }

    // Reads six floats in a row: three penalties, then three fillers. A short header leaves the
    // rest unchanged, so one with four floats sets the penalties and `garbage` but not `any` and
    // `nota`. A 16-bit filler fits a float exactly, so falling back on the old value does not
    // alter it.
    void takeHeader(const RawObject& raw) {
        size_t index = 0;
        for (float* penalty : {&model_.crossmodel, &model_.shortpen, &model_.longpen}) {
            *penalty = rawValueAt<float>(raw, index++).value_or(*penalty);
        }
        for (int16_t* filler : {&model_.garbage, &model_.any, &model_.nota}) {
            *filler = wrap16(truncateToInt(rawValueAt<float>(raw, index++).value_or(*filler)));
        }
    }

    // The pointers are taken only now, because a net replaced during reading would have left a
    // dangling one.
    void describeParts() {
        model_.mfcc = recog_.frontEnd.mfccConstants();
        model_.twoLayerNet = parts_.twoLayerNet.get();
        model_.multiLayerNet = parts_.multiLayerNet.get();
        model_.names = parts_.names.get();
        model_.durations = parts_.durations.get();

        // A list may be shorter than the file announced, and the count must hold for both.
        size_t count = parts_.words.get().empty() && parts_.pronunciations.get().empty() ? 0 : predefinedCount_;
        // Lowers the shared count as a side effect, so both lists must go through here before it
        // is stored. With 10 entries announced, 10 words and 8 pronunciations, the count becomes
        // 8. An empty list gives null and does not lower it.
        const auto entriesOf = [&count](const Lines& lines) -> const char* const* {
            if (lines.get().empty()) return nullptr;
            count = std::min(count, lines.get().size());
            return lines.get().data();
        };
        model_.predefined.words = entriesOf(parts_.words);
        model_.predefined.pronunciations = entriesOf(parts_.pronunciations);
        model_.predefined.count = static_cast<uint16_t>(count);
    }

    // This waits for the end, because the context settings may follow the configuration.
    bool setUpFilterBank() {
        if (filterBank_ && featureExtractorInitFbank(recog_.frontEnd, session_, std::move(filterBank_), contextBefore_,
                                                     contextAfter_) != FeatureCode::kOk) {
            return false;
        }
        // Any value but 0 turns the option on.
        if (gainControl_ != kNotGiven) featureExtractorSetOption(recog_.frontEnd, FBANK_AGC, gainControl_ != 0);
        return true;
    }

    bool setUpScorer() {
        if (!model_.twoLayerNet && !model_.multiLayerNet) return refuse("No acoustic model found");
        if (recog_.frontEnd.kind == FeatureKind::kEmpty) return refuse("No feature object found");
        // If the model has both kinds of net, the two-layer one scores.
        return model_.twoLayerNet ? useNet(*model_.twoLayerNet, "Incompatible acoustic model 2")
                                  : useNet(*model_.multiLayerNet, "Incompatible acoustic model 3");
    }

    template <class Net>
    bool useNet(Net& net, const char* whenMismatched) {
        const uint32_t rowWidth = recog_.frontEnd.featureDim;
        const std::span<const uint16_t> layerSizes = viewOf(net).sizes;
        // The first layer has one input more than the row has values: rows of 440 need a layer of
        // 441. An empty size list is refused before front() is called on it.
        if (layerSizes.empty() || layerSizes.front() != rowWidth + 1) return refuse(whenMismatched);
        if (!recog_.scorer.use(net)) return refuse(kDamagedModel);
        return recog_.scorer.fits(rowWidth) || refuse(whenMismatched);  // it does not if the last input is no bias
    }

    bool checkOtherParts() const {
        // The verification nets score the same rows as the main net, so they must take the same
        // width.
        if (!recog_.nnsv.fit(recog_.frontEnd.featureDim)) return refuse("Incompatible acoustic model 3");
        return hasSoundOtherParts(model_) || refuse(kDamagedModel);
    }

    zynSession_t* session_;
    zynRecog& recog_;
    recogRom& model_;
    ModelParts& parts_;

    Owned<FbankConfig> filterBank_;
    int32_t contextBefore_ = kNotGiven;
    int32_t contextAfter_ = kNotGiven;
    int32_t gainControl_ = kNotGiven;
    int rawsSeen_ = 0;
    uint16_t predefinedCount_ = 0;
};

}  // namespace

bool readModel(zynSession_t* session, const ObjectList& objects, zynRecog& recog) {
    ModelReader reader(session, recog);
    // Stops at the first object that is refused. take() may move records out of the objects, so
    // the list cannot be read a second time.
    for (typedObject& object : objects) {
        if (!reader.take(object)) return false;
    }
    return reader.finish();
}

}  // namespace zyn
