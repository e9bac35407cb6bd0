// The gender classifier: Gaussian classes over a projection of each frame and of products of its values.
#include <cstdio>

#include "recog/decoder/fast_search.h"
#include "runtime/base/fixed_point.h"
#include "speaker/subjects/categories.h"
#include "speaker/subjects/last_phrase.h"
#include "speaker/subjects/refusal.h"
#include "zyn/speaker.h"

using namespace zyn;

namespace {

// At this scale the values 2000 and 3000 give a product of 600, of the same order as the values
// themselves.
constexpr float kProductScale = 10000;

// All but the vowel-like phones.
constexpr std::string_view kExcludedPhones[] = {
    ".pau", "b",  "d",   "g",  "p",   "t",  "k",  "p_h", "t_h", "b_c", "d_c", "g_c", "p_c", "t_c",
    "k_c",  "z",  "D",   "v",  "t_(", "s",  "T",  "f",   "h",   "9_0", "w_0", "l_0", "j_0", "m",
    "n",    "ng", "n_(", "m=", "n=",  "9=", "l=", "h_v", "?",   "S",   "tS",  "dZ",  "Z",   "k_h"};

// A view of values that lie row after row.
struct Matrix {
    std::span<float> values;
    int32_t rows;
    int32_t columns;

    // Checks neither index, so a matrix that comes from stored data has to pass isWhole() first.
    float& at(int32_t row, int32_t column) const { return values[row * columns + column]; }
    // The signs are tested apart because two negative dimensions would give a positive product.
    // The product is taken in 64 bits, since 50000 by 50000 does not fit into 32.
    bool isWhole() const { return rows >= 0 && columns >= 0 && int64_t{rows} * columns <= std::ssize(values); }
};

Matrix matrixOf(const sfaMatrix& stored) {
    return {spanOf(stored.sfaData, stored.sfaSize), stored.sfaRows, stored.sfaCols};
}
// Both views share the caller's storage: eight values become 1 by 8 here, and 8 by 1 in asColumn,
// without a copy.
Matrix asRow(std::span<float> values) { return {values, 1, wrap32(values.size())}; }
Matrix asColumn(std::span<float> values) { return {values, wrap32(values.size()), 1}; }

// A 3 by 10 matrix times a 10 by 1 column needs a 3 by 1 result. On a mismatch nothing is written.
// The result must not share storage with an operand, because it is filled while the operands are
// still being read.
bool multiply(const Matrix& result, const Matrix& left, const Matrix& right) {
    if (left.columns != right.rows || result.rows != left.rows || result.columns != right.columns) {
        std::puts("multiply:  Matrix dimensions don't agree!");
        return false;
    }
    for (int32_t row = 0; row < result.rows; ++row) {
        for (int32_t column = 0; column < result.columns; ++column) {
            float sum = 0;
            for (int32_t term = 0; term < left.columns; ++term) sum += left.at(row, term) * right.at(term, column);
            result.at(row, column) = sum;
        }
    }
    return true;
}

// One row for each projected value and one column for each expanded value, so that multiplying by
// the expanded column gives projDim values.
Matrix projectionOf(const sfaClassifier& classifier) {
    return {spanOf(classifier.projection, classifier.projSize), classifier.projDim, classifier.expandedDim};
}

// With inputDim 3 and expandedDim 5 there are two products, and their factors must be indexes from
// 0 to 4. The count is tested before the spans are built from it, so a negative count never
// reaches them.
bool hasSoundProducts(const sfaClassifier& classifier) {
    const int32_t count = classifier.expandedDim - classifier.inputDim;
    const auto areIndexes = [&](const int32_t* factors) {
        return std::ranges::all_of(spanOf(factors, count),
                                   [&](int32_t factor) { return factor >= 0 && factor < classifier.expandedDim; });
    };
    return count >= 0 && count <= classifier.numProducts && areIndexes(classifier.productLeft) &&
           areIndexes(classifier.productRight);
}

// Checks the sizes that the scoring loops rely on without looking again. A precision matrix is
// tested here only for having all its values; whether its shape suits projDim shows in multiply(),
// which then makes add() fail.
bool canClassify(const sfaClassifier& classifier, uint16_t dimension) {
    const auto isSoundClass = [&](const sfaTrain& gaussian) {
        // The number of matrices is tested first, before the mean is read through its pointer.
        return gaussian.numMatrices > 0 && gaussian.classMean->sfaSize >= classifier.projDim &&
               matrixOf(*gaussian.classPrecision).isWhole();
    };
    return classifier.inputDim >= 0 && classifier.inputDim <= dimension && hasSoundProducts(classifier) &&
           projectionOf(classifier).isWhole() &&
           std::ranges::all_of(spanOf(classifier.genderClasses, classifier.numGenderClasses), isSoundClass);
}

// Adds up each class's log likelihood over the frames. Works in the classifier's `expanded` vector.
class ClassScores {
public:
    // Takes the sizes as they stand, so canClassify() must have accepted the classifier before.
    explicit ClassScores(sfaClassifier& classifier)
        : classifier_(classifier),
          expanded_(spanOf(classifier.expanded, classifier.expandedDim)),
          projected_(classifier.projDim),
          deviation_(classifier.projDim),
          weighted_(classifier.projDim),
          scores_(classifier.numGenderClasses) {}

    // Expands the frame, projects it and adds one term to each class's score. After a false return
    // some classes may have had this frame added and others not, so the scores are no longer
    // comparable.
    bool add(std::span<const int16_t> frame) {
        expand(frame);
        if (!multiply(asColumn(projected_), projectionOf(classifier_), asColumn(expanded_))) return false;
        for (size_t index = 0; index < scores_.size(); ++index) {
            const sfaTrain& gaussian = classifier_.genderClasses[index];
            const std::optional<float> distance = squaredDistanceTo(gaussian);
            if (!distance) return false;
            // The logarithm of a Gaussian density: with a constant of -3 and a squared distance of
            // 4 the frame adds -5. Summing logarithms over the frames stands for multiplying their
            // densities, without underflow.
            scores_[index] += static_cast<float>(gaussian.classConst - 0.5 * *distance);
        }
        return true;
    }

    // Reads two scores, so there must be at least two classes; further ones are scored but have no
    // say. A tie, as when no frame was added, counts as a loss for the first class.
    bool firstClassWins() const { return scores_[1] < scores_[0]; }

private:
    // The values stay Q12 integers. A product may use earlier products.
    void expand(std::span<const int16_t> frame) {
        std::copy_n(frame.begin(), classifier_.inputDim, expanded_.begin());
        // A window on the tail of the same vector, so each product written here can be read as a
        // factor by a later one. That is why the loop must run upwards.
        const std::span<float> products = expanded_.subspan(classifier_.inputDim);
        for (size_t i = 0; i < products.size(); ++i) {
            products[i] =
                expanded_[classifier_.productLeft[i]] * expanded_[classifier_.productRight[i]] / kProductScale;
        }
        // The mean comes off only after the last product, because the products are formed from the
        // values before centring.
        for (size_t i = 0; i < expanded_.size(); ++i) expanded_[i] -= classifier_.expandedMean[i];
    }

    // Computes d·P·d for the deviation d and the precision matrix P. With d = (1, 2) and P =
    // diag(2, 1) the weighted row is (2, 2) and the distance 2·1 + 2·2 = 6. No value when P is not
    // projDim by projDim.
    std::optional<float> squaredDistanceTo(const sfaTrain& gaussian) {
        for (size_t i = 0; i < deviation_.size(); ++i) deviation_[i] = projected_[i] - gaussian.classMean->sfaData[i];
        float distance = 0;
        const bool agree = multiply(asRow(weighted_), asRow(deviation_), matrixOf(*gaussian.classPrecision)) &&
                           multiply(asRow({&distance, 1}), asRow(weighted_), asColumn(deviation_));
        return agree ? std::optional(distance) : std::nullopt;
    }

    const sfaClassifier& classifier_;
    // Lies in the classifier, not in this object, so two scorers must not work on one classifier
    // at the same time.
    std::span<float> expanded_;
    HeapVector<float> projected_;
    HeapVector<float> deviation_;
    HeapVector<float> weighted_;
    HeapVector<float> scores_;
};

}  // namespace

// Returns 1 with 1 or 0 in the result, according to whether the first class wins, and 0 on
// failure. A refusal leaves the result untouched, while a failure during scoring leaves 0 in it.
int Speaker_gender(Speaker* speaker, const searchfV6* decoder, float* result) {
    if (!speaker) return refuse("Error: called Speaker_gender with NULL spkr\n");
    if (speaker->numModLists == 0 || !speaker->modList) {
        return refuse("Error: called Speaker_gender with no results to evaluate\n");
    }
    // The order matters: the pointer is tested before its fields, and the two classes that
    // firstClassWins() compares are assured before any scoring.
    if (!speaker->sfa || speaker->sfa->numGenderClasses < 2 || !canClassify(*speaker->sfa, speaker->featDim)) {
        return refuse("Error: called Speaker_gender with no usable classifier\n");
    }
    if (!decoder || !decoder->firstNames() || !result) {
        return refuse("Error: called Speaker_gender with a NULL object\n");
    }
    std::optional<Phrase> phrase = requireLastPhrase(*speaker);
    if (!phrase) return 0;

    trimLeadingRun(*phrase, decoder->search().frameMs);
    const HeapVector<uint8_t> excluded = categoriesOfPhones(*decoder->firstNames(), kExcludedPhones);
    *result = 0;
    ClassScores scores(*speaker->sfa);
    for (uint32_t frame = 0; frame < phrase->frames.count(); ++frame) {
        const uint16_t label = phrase->labels[frame];
        // A label past the end of the table counts as not excluded, so its frame is scored.
        if (label < excluded.size() && excluded[label]) continue;
        if (!scores.add(phrase->frames[frame])) return 0;
    }
    *result = scores.firstClassWins() ? 1 : 0;
    return 1;
}

// Overwrites the whole record without freeing anything, so arrays that it already owns must be
// released beforehand. With a negative dimension the matrix stays empty.
void sfaMatrixAlloc(sfaMatrix* matrix, int32_t rows, int32_t columns) {
    if (!matrix) return;
    *matrix = {};
    if (rows < 0 || columns < 0) return;
    matrix->sfaDims[0] = matrix->sfaRows = rows;
    matrix->sfaDims[1] = matrix->sfaCols = columns;
    // Multiplied in 64 bits and then limited, since 70000 by 70000 would wrap around in 32. The
    // size must be set before allocateArrays(), which is given nothing but the record.
    matrix->sfaSize = saturate32(int64_t{rows} * columns);
    allocateArrays(*matrix);
}

// The caller owns the copy and gives it back through freeSfa(). Null gives null.
sfaClassifier* cloneSfa(const sfaClassifier* classifier) {
    return classifier ? cloneRecord(*classifier).release() : nullptr;
}

int freeSfa(sfaClassifier* classifier) {
    // Takes ownership, so the classifier is destroyed on return and the pointer must not be used
    // again. The result is 1 if there was one to free, and 0 for null.
    const Owned<sfaClassifier> owned(classifier);
    return owned != nullptr;
}
