// A search file: it is decoded with, asked about, exported, joined and edited.
#include "fuzz/targets/tone_world.h"
#include "recog/recognizer/raw_values.h"
#include "search/record/versions.h"
#include "support/listener.h"

namespace zyn::test {
namespace {

// Asks for the phrases without their number, which is why the last argument is null. The list
// returned belongs to the caller and is given back with one zynFree.
void listWords(Rig& rig, const zynSearch* search) {
    char** words = nullptr;
    zynSearchPhrases(rig.session, search, &words, nullptr);
    zynFree(words);
    zynNnsvIdxToWordID(rig.session, search, rig.recog.get(), 1);
}

void exportTo(size_t targetNumber, Rig& rig, const zynSearch* search) {
    const char* const* targets = nullptr;
    // The count goes in as a key and comes back as the number of targets. It must not be zero,
    // since the index below is taken modulo it: with 10 targets, an input of 23 bytes exports for
    // target 3.
    int32_t count = ZYN_EMBEDDED_TARGETS_KEY;
    zynEmbeddedTargetsGet(rig.session, &targets, &count);
    zynSaveEmbedded(rig.session, rig.recog.get(), search, targets[targetNumber % static_cast<size_t>(count)],
                    "/dev/null", "/dev/null", ZYN_EXPORT_IMAGES, 0);
}

// Pruning the net to the second search takes that search apart.
void joinToItself(Rig& rig, const searchfV6* decoder) {
    const cnnC* net = rig.recog->model.twoLayerNet;
    searchfV6* joined = nullptr;
    cnnC* joinedNet = nullptr;
    if (!appendSearchCnnPruned(decoder, decoder, net, net, "a", "b", &joined, &joinedNet, 0, 0)) return;
    // The joined search is reached through its state, so it has to be fetched before the state is
    // destroyed. It is then freed by itself, as is the net, because destroying the state does not
    // cover them.
    searchfC16* search = searchOfState(joined);
    destroySearchState(joined);
    destroySearch(search);
    cnnFree(joinedNet);
}

// Takes the search by value, since release() below gives it up to the edit. The word list covers
// both grammars, cat for the one removed and kit for the one added, and the count of 2 must match
// both arrays.
void edit(Rig& rig, Search search) {
    const Texts words = {"cat", "kit"}, pronunciations = {"k a t", "k i t"};
    const char *removed = "g = cat;", *added = "g = kit kit;";
    rig.loadPronuns();
    const Search edited(zynSearchCreateIncremental(rig.session, rig.recog.get(), search.release(), rig.pronuns.get(),
                                                   &removed, 1, &added, 1, words.data(), pronunciations.data(), 2, 1));
}

// The input's length chooses among the ways to listen, so that one run stays short.
void run(Input input) {
    constexpr size_t kResultLevels = 5;
    Rig rig;
    MemorySource source{input};
    // An odd length asks for one result, an even one for as many as ZYN_MAXBEST. Together with the
    // level below, an input of 103 bytes asks for one result and listens at level 3.
    Search search(zynSearchCreateFromFunc(rig.session, rig.recog.get(), MemorySource::read, &source,
                                          input.size() & 1 ? 1 : ZYN_MAXBEST));
    if (!search) return;
    listWords(rig, search.get());
    rig.listen(search.get(), static_cast<int8_t>(input.size() % kResultLevels));
    exportTo(input.size(), rig, search.get());
    // The join only borrows the search's state, whereas the edit consumes the search, so the edit
    // has to come last.
    if (search->fastState) joinToItself(rig, search->fastState.get());
    if (search->nbestState) edit(rig, std::move(search));
}

Owned<searchfC16> verifyingSpotter(const zynRecog& recog) {
    SearchSketch sketch = toneSpotter({{"cat", "k a t"}, {"moose", "m u s"}});
    // Each state gets a speaker slot of its own, equal to its index, so that no two states share
    // one.
    for (size_t state = 0; state < sketch.states.size(); ++state) sketch.states[state].speakerSlot = state;
    sketch.names = recog.model.names;
    sketch.frameMs = recog.frontEnd.framePeriodMs;
    sketch.flags |= kSearchSpeakerNets | kSearchHasConfidence;
    Owned<searchfC16> search = sketch.build();
    search->svMode = 0;
    search->backTableSize = 40;
    search->confStat0 = search->confStat1 = search->confStat2 = 100;
    search->prior = 0.5f;
    return search;
}

std::vector<Bytes> makeSeeds() {
    std::vector<Bytes> seeds;
    // Each seed is a search followed by a raw object of two floats, the second of which is the
    // delay. The lambda takes the search by value and moves it into the list, so callers give up
    // their copy.
    const auto add = [&seeds](auto search, float delayMs) {
        ObjectList objects;
        objects.append(std::move(search));
        objects.append(rawObjectOf<float>({0.05f, delayMs}));
        seeds.push_back(imageOf(objects));
    };
    Rig rig;
    add(verifyingSpotter(*rig.recog), 60);
    for (const Search& search : {rig.compileSpotter(), rig.compileWordList(),
                                 rig.compile("g = <cat> | nota#cat; paramA: $g -900; paramB: $g 500; paramC: $g 600;",
                                             {"cat", "nota#cat"}, {"k a t", "k i t"}, true)}) {
        const searchfC16& current = *search->compiledSearch();
        // A copy goes into the seed because the compiled search still belongs to the rig's Search.
        add(cloneRecord(current), PHRASESPOT_DELAY_ASAP);
        // Steps back from searchfC16 by way of the version between to searchfC14.
        Owned<searchfC14> older = revertSearchfC15(*revertSearchfC16(current));
        // The flag is cleared before the next steps back, so neither of the two older images
        // carries it.
        older->flags &= ~kSearchAllSearches;
        // The oldest version is derived from older and so must be made before older is moved away
        // below. It may come out null, and is then left out. Each of the three searches gives two
        // or three images.
        if (auto oldest = revertSearchfC13(*revertSearchfC14(*older))) add(std::move(oldest), 0);
        add(std::move(older), 30);
    }
    // Four lengths of each image reach both parities that run tells apart, and four of its five
    // result levels.
    return withStrayBytes(seeds);
}

}  // namespace

const FuzzTarget kSearchTarget = {"search", run, makeSeeds, true};

}  // namespace zyn::test
