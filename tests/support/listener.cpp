#include "support/listener.h"

#include <sstream>
#include <stdexcept>

namespace zyn::test {
namespace {

constexpr uint16_t kSilenceSlot = 36;

void require(bool succeeded, const Session& session) {
    if (!succeeded) throw std::runtime_error(session.lastError());
}

// Returns the place of the word's first state.
size_t addWord(SearchSketch& sketch, const std::string& word, const std::string& phones, const SketchedState& model) {
    const std::vector<std::string> known = NamesRecipe().phones;
    std::vector<std::string> labels;
    std::vector<uint16_t> slots;
    std::istringstream list(phones);
    for (std::string phone; list >> phone;) {
        const auto index = std::find(known.begin(), known.end(), phone) - known.begin();
        slots.push_back(phone == "." ? kSilenceSlot : static_cast<uint16_t>(3 * index + 1));
        labels.push_back(phone == "." ? ".pau" : phone);
    }
    const size_t first = sketch.addPhrase(word, slots, model);
    for (size_t i = 0; i < labels.size(); ++i) sketch.states[first + i].phone = labels[i];
    return first;
}

std::optional<std::string> textOrNothing(const char* text) {
    return text ? std::optional<std::string>(text) : std::nullopt;
}

}  // namespace

SearchSketch toneSpotter(const Vocabulary& words) {
    SearchSketch sketch = spotterSketch({});
    for (const auto& [word, phones] : words) {
        addWord(sketch, word, phones, {.minFrames = 6, .maxFrames = 20, .penalty = -58, .startScore = -500});
    }
    return sketch;
}

SearchSketch toneWordList(const Vocabulary& words) {
    SearchSketch sketch;
    addWord(sketch, "<s>", ".", {});
    for (const auto& [word, phones] : words) {
        const size_t first = addWord(sketch, word, phones, {.minFrames = 3});
        sketch.states.front().next.push_back(first);
    }
    const size_t last = addWord(sketch, "</s>", ".", {});
    for (size_t place = 0; place <= last; ++place) {
        SketchedState& state = sketch.states[place];
        if (state.isExit && place != 0 && place != last) state.next.push_back(last);
        state.isEntry = place == 0;
        state.isExit = place == last;
    }
    return sketch;
}

Listener::Listener(const ObjectList& model, uint32_t maxSamples, bool detector)
    : recog(recognizerFrom(session, imageOf(model), maxSamples, detector)) {
    require(recog != nullptr, session);
}

void Listener::attach(SearchSketch sketch, int8_t resultLevel, uint16_t nbest) {
    sketch.names = recog->model.names;
    Owned<searchfC16> record = sketch.build();
    record->frameMs = recog->frontEnd.framePeriodMs;
    ObjectList objects;
    objects.append(std::move(record));

    const Bytes image = imageOf(objects);
    MemorySource source{image};
    search.reset(zynSearchCreateFromFunc(session, recog.get(), MemorySource::read, &source, nbest));
    require(search && zynRecogInit(session, recog.get(), search.get(), resultLevel), session);
}

zynRecogStatus_t Listener::feed(std::span<const int16_t> audio, uint16_t mode, size_t bufferLength) {
    zynRecogStatus_t status = RECOG_SILENCE;
    for (samplesFed = 0; samplesFed < audio.size() && (status == RECOG_SILENCE || status == RECOG_SPEECH);) {
        const auto count = static_cast<uint32_t>(std::min(bufferLength, audio.size() - samplesFed));
        require(zynRecogPipe(session, recog.get(), count, &audio[samplesFed], mode, &status), session);
        samplesFed += count;
    }
    return status;
}

zynRecogStatus_t Listener::flush() {
    zynRecogStatus_t status = RECOG_NODATA;
    require(zynRecogPipeFlush(session, recog.get(), 0, &status), session);
    return status;
}

Heard Listener::result() {
    float score = 0;
    const char *text = nullptr, *words = nullptr, *phones = nullptr;
    const int16_t *audio = nullptr, *speech = nullptr;
    uint32_t audioCount = 0, speechCount = 0;
    require(zynRecogResult(session, recog.get(), &score, &text, &words, &phones, &audio, &audioCount, &speech,
                           &speechCount),
            session);
    return {score,
            textOrNothing(text),
            textOrNothing(words),
            textOrNothing(phones),
            {audio, audio + audioCount},
            {speech, speech + speechCount}};
}

void Listener::reset() { require(zynRecogReset(session, recog.get()), session); }

void Listener::set(zynRecogConfig_t key, float value) {
    require(zynRecogConfigSet(session, recog.get(), key, value), session);
}

float Listener::get(zynRecogConfig_t key) {
    float value = 0;
    require(zynRecogConfigGet(session, recog.get(), key, &value), session);
    return value;
}

void Listener::setSpot(zynPhrasespotConfig_t key, float value) {
    require(zynPhrasespotConfigSet(session, recog.get(), search.get(), key, value), session);
}

float Listener::getSpot(zynPhrasespotConfig_t key) {
    float value = 0;
    require(zynPhrasespotConfigGet(session, recog.get(), search.get(), key, &value), session);
    return value;
}

}  // namespace zyn::test
