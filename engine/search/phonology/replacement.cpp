#include "search/phonology/replacement.h"

namespace zyn {
namespace {

// Which of some neighbours could take a word label. A boundary cannot, like a phone that ends a word already.
enum ArcTargets { kAllPlain, kMixed, kAllWordEnding, kNoTargets };

ArcTargets classifyArcTargets(const PhoneEditor& editor, const ArcList& targets) {
    const auto plainCount = static_cast<size_t>(
        std::count_if(targets.begin(), targets.end(), [&](NodeIndex target) { return editor.isPlain(target); }));
    if (targets.empty()) return kNoTargets;
    return plainCount == targets.size() ? kAllPlain : plainCount == 0 ? kAllWordEnding : kMixed;
}

enum LabelSide { kBefore, kAfter, kBothSides };

// The region's neighbours: the predecessors of its first node, or the successors of its last.
enum Side { kPredecessors, kSuccessors };

// Where one surplus label goes, by the region's successors (rows) and predecessors (columns).
constexpr LabelSide kSurplusLabelSide[4][4] = {
    {kBefore, kAfter, kAfter, kAfter},
    {kBefore, kBothSides, kAfter, kBothSides},
    {kBefore, kBefore, kBefore, kBefore},
    {kBefore, kBothSides, kBothSides, kBothSides},
};

NodeIndex asSuccessor(NodeIndex position) { return isNode(position) ? position : kGraphEnd; }

class Rewriter {
public:
    Rewriter(PhoneEditor& editor, const Rewrite& rewrite, HeapVector<NodeAttributes>& segments)
        : editor_(editor),
          rewrite_(rewrite),
          path_(rewrite.path),
          start_(rewrite.regionStart),
          end_(rewrite.regionEnd),
          region_(path_.subspan(start_, end_ - start_)),
          segments_(segments) {
        collectLabels();
    }

    bool hasNeighbours() const {
        if (surplusLabels() > 0) return isNode(region_.front()) && isNode(region_.back());
        return (start_ > 0 || isNode(path_.front())) && (end_ < path_.size() || isNode(path_.back()));
    }

    void run() {
        isolatePath();
        loops_ = !region_.empty() && isNode(first()) && isNode(last()) &&
                 arcListContains(editor_[first()].predecessors, last());
        if (loops_) editor_.graph().removeArc(last(), first());

        if (surplusLabels() == 0) {
            replaceRegion();
        } else {
            shortenRegion();
        }

        if (!rewrite_.isOptional) {
            freeRegion();
        } else if (loops_) {
            editor_.addArcOnce(last(), first());
        }
        editor_.foldNewNodes();
    }

private:
    NodeIndex first() const { return region_.front(); }
    NodeIndex last() const { return region_.back(); }
    size_t surplusLabels() const { return labels_.size() - std::min(labels_.size(), rewrite_.chain.size()); }

    ArcList predecessors() const {
        if (start_ < path_.size() && isNode(path_[start_])) return editor_[path_[start_]].predecessors;
        return {path_[start_ - 1]};
    }

    ArcList successors() const {
        if (end_ > 0 && isNode(path_[end_ - 1])) return editor_.following(path_[end_ - 1]);
        return {asSuccessor(path_[end_])};
    }

    // segments_[i] has the grammar's values for the word that labels_[i] ends; one more follows for the rest.
    void collectLabels() {
        const auto takeValues = [this](NodeIndex position) {
            if (isNode(position)) segments_.back() = editor_[position].attributes();
        };
        segments_.assign(1, NodeAttributes());
        if (start_ > 0) takeValues(path_[start_ - 1]);
        for (const NodeIndex position : region_) {
            takeValues(position);
            if (!editor_.endsWord(position)) continue;
            labels_.push_back(editor_.wordLabel(position));
            segments_.push_back(segments_.back());
        }
        if (end_ < path_.size()) takeValues(path_[end_]);
    }

    // Afterwards other paths share only what lies before and after the match. A phone of the match that is split
    // takes the mark as well as its copy, since the mark may have grown by the region's.
    void isolatePath() {
        const auto markSplit = [this](NodeIndex position, std::optional<NodeIndex> copy) {
            if (copy) editor_[position].scratch |= rewrite_.mark;
        };
        for (size_t i = 1; i < path_.size(); ++i) {
            if (isNode(path_[i]))
                markSplit(path_[i], editor_.keepOnlyPredecessor(path_[i], path_[i - 1], rewrite_.mark));
        }
        for (size_t i = path_.size() - 1; i-- > 0;) {
            if (!isNode(path_[i])) continue;
            markSplit(path_[i], editor_.keepOnlySuccessor(path_[i], asSuccessor(path_[i + 1]), rewrite_.mark));
        }
    }

    // The chain's last nodes end the words from firstLabel on, as many as there are; an empty chain is a bridge.
    void buildReplacementChain(const ArcList& from, const ArcList& to, size_t firstLabel) {
        const size_t length = rewrite_.chain.size();
        const size_t unlabelled = length - std::min(length, labels_.size());
        ArcList chain;
        for (size_t i = 0; i < length; ++i) {
            const NodeIndex node = editor_.phonAllocNode(rewrite_.chain[i]);
            const size_t segment = firstLabel + (i - std::min(i, unlabelled));
            editor_[node].takeParamsOf(segments_[segment]);
            editor_[node].scratch = rewrite_.mark;
            if (i >= unlabelled) editor_.prependWordLabel(node, labels_[segment]);
            if (i > 0) editor_.addArcOnce(chain.back(), node);
            chain.push_back(node);
        }
        if (chain.empty()) return editor_.linkAll(from, to);
        editor_.linkAll(from, {chain.front()});
        editor_.linkAll({chain.back()}, to);
        if (loops_) editor_.addArcOnce(chain.back(), chain.front());
    }

    // The chain has room for every label.
    void replaceRegion() {
        const ArcList from = predecessors();
        const ArcList to = successors();
        if (region_.empty() && !rewrite_.isOptional) {
            for (const NodeIndex source : from) {
                for (const NodeIndex target : to) editor_.graph().removeArc(source, target);
            }
        }
        buildReplacementChain(from, to, 0);
    }

    void freeRegion() {
        for (const NodeIndex position : region_) {
            if (isNode(position)) editor_.phonFreeNode(position);
        }
    }

    // The chain is too short for the labels, so the neighbours must take some.
    void shortenRegion() {
        // Here the region's own predecessors take the label, or for an optional rule their copies. That is right even
        // for one that follows the region too, since a copy keeps the arcs from the region.
        const bool needsNoFillers = surplusLabels() == 1 && classifyArcTargets(editor_, predecessors()) == kAllPlain;
        const ArcList fillers = needsNoFillers ? ArcList() : insertFillers();
        if (surplusLabels() > 1) {
            labelBothEnds();
        } else {
            placeSurplusLabel();
        }
        for (const NodeIndex filler : fillers) {
            editor_.linkAll(ArcList(editor_[filler].predecessors), editor_.following(filler));
            editor_.phonFreeNode(filler);
        }
    }

    // A phone that both follows and precedes the region cannot be copied for one role alone. For the time being, a
    // filler that takes no label precedes the region in its stead.
    ArcList insertFillers() {
        ArcList fillers;
        for (const NodeIndex neighbour : predecessors()) {
            if (!isNode(neighbour) || !arcListContains(editor_[neighbour].predecessors, last())) continue;
            const NodeIndex filler = fillers.emplace_back(editor_.phonAllocNode(editor_[first()]));
            editor_.prependWordLabel(filler, labels_.front());
            editor_.graph().removeArc(neighbour, first());
            editor_.addArcOnce(neighbour, filler);
            editor_.addArcOnce(filler, first());
        }
        return fillers;
    }

    void placeSurplusLabel() {
        switch (
            kSurplusLabelSide[classifyArcTargets(editor_, successors())][classifyArcTargets(editor_, predecessors())]) {
            case kBefore:
                return labelOnPredecessors(neighboursToLabel(kPredecessors));
            case kAfter: {
                const ArcList to = neighboursToLabel(kSuccessors);
                return labelOnSuccessors(predecessors(), to);
            }
            case kBothSides:
                return labelEitherSide();
        }
    }

    // An optional rule labels copies of the neighbours, since the old path still needs them as they are.
    ArcList neighboursToLabel(Side side) { return rewrite_.isOptional ? cloneNeighbours(side) : splitNeighbours(side); }

    // Two chains: the predecessors that can take the label do, and on the paths from the others the successors do.
    void labelEitherSide() {
        if (!rewrite_.isOptional) {
            splitNeighbours(kPredecessors);
            splitNeighbours(kSuccessors);
        }
        const ArcList from = rewrite_.isOptional ? cloneNeighbours(kPredecessors) : predecessors();
        const ArcList to = cloneNeighbours(kSuccessors);
        ArcList plain;
        ArcList wordEnding;
        for (const NodeIndex neighbour : from) (editor_.isPlain(neighbour) ? plain : wordEnding).push_back(neighbour);
        labelOnPredecessors(plain.empty() ? predecessors() : plain);
        labelOnSuccessors(wordEnding.empty() ? predecessors() : wordEnding, to);
    }

    // One label goes before the chain and one after it; any beyond those are lost.
    void labelBothEnds() {
        splitNeighbours(kPredecessors);
        const ArcList to = splitNeighbours(kSuccessors);
        labelOnPredecessors(predecessors());
        prependWordLabel(to, labels_[rewrite_.chain.size() + 1]);
        for (const NodeIndex neighbour : to) {
            if (isNode(neighbour)) editor_[neighbour].takeParamsOf(segments_[labels_.size() - 1]);
        }
        // The neighbours now report the outer words on the old path as well.
        const auto endsWord = [this](NodeIndex position) { return editor_.endsWord(position); };
        for (const NodeIndex outer : {*std::find_if(region_.begin(), region_.end(), endsWord),
                                      *std::find_if(region_.rbegin(), region_.rend(), endsWord)}) {
            arcListRemove(editor_[outer].successors, editor_.wordLabel(outer));
        }
    }

    void labelOnPredecessors(const ArcList& from) {
        buildReplacementChain(from, successors(), 1);
        prependWordLabel(from, labels_.front());
    }

    void labelOnSuccessors(const ArcList& from, const ArcList& to) {
        buildReplacementChain(from, to, 0);
        prependWordLabel(to, labels_.back());
    }

    void prependWordLabel(const ArcList& targets, NodeIndex word) {
        for (const NodeIndex target : targets) {
            if (editor_.isPlain(target)) editor_.prependWordLabel(target, word);
        }
    }

    ArcList neighbours(Side side) const { return side == kPredecessors ? predecessors() : successors(); }

    // Makes the neighbours on that side serve the region alone, and returns them.
    ArcList splitNeighbours(Side side) {
        const NodeIndex adjacent = side == kPredecessors ? first() : last();
        for (const NodeIndex neighbour : neighbours(side)) {
            if (!isNode(neighbour) || neighbour == adjacent) continue;
            if (side == kPredecessors) {
                editor_.keepOnlySuccessor(neighbour, adjacent, rewrite_.mark);
            } else {
                editor_.keepOnlyPredecessor(neighbour, adjacent, rewrite_.mark);
            }
        }
        return neighbours(side);
    }

    // Returns the neighbours on that side with a copy in place of each plain one, linked only on the far side.
    ArcList cloneNeighbours(Side side) {
        ArcList result = neighbours(side);
        for (NodeIndex& neighbour : result) {
            if (!editor_.isPlain(neighbour)) continue;
            const ArcList beyond =
                side == kPredecessors ? editor_[neighbour].predecessors : editor_.following(neighbour);
            neighbour = markedCopyOf(neighbour);
            if (side == kPredecessors) {
                editor_.linkAll(beyond, {neighbour});
            } else {
                editor_.linkAll({neighbour}, beyond);
            }
        }
        return result;
    }

    NodeIndex markedCopyOf(NodeIndex index) {
        const NodeIndex copy = editor_.phonAllocNode(editor_[index]);
        editor_[copy].scratch |= rewrite_.mark;
        return copy;
    }

    PhoneEditor& editor_;
    const Rewrite& rewrite_;
    const std::span<const NodeIndex> path_;
    const size_t start_;
    const size_t end_;
    const std::span<const NodeIndex> region_;
    ArcList labels_;
    HeapVector<NodeAttributes>& segments_;
    bool loops_ = false;  // the region could follow itself, and so must the chain
};

}  // namespace

bool applyRewrite(PhoneEditor& editor, const Rewrite& rewrite, HeapVector<NodeAttributes>& wordValues) {
    Rewriter rewriter(editor, rewrite, wordValues);
    if (!rewriter.hasNeighbours()) return false;
    rewriter.run();
    return true;
}

}  // namespace zyn
