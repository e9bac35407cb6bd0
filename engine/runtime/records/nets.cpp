/*
 * Describes the stored acoustic nets to the catalogue. Fixed-point nets come in a two-layer and a
 * multi-layer form, each with a template that serves several weight types; the other two nets are
 * described directly. In all of them the counts precede the arrays that they size.
 */
#include "runtime/records/nets.h"

#include "runtime/records/families.h"
#include "runtime/records/schema.h"

namespace zyn {
namespace {

// Record supplies just the weight type and the stored name. The members are those of the shared
// FixedTwoLayerNet, so the name has to be passed beside them.
template <class Record>
void describeTwoLayerNet(Catalogue& catalogue) {
    using R = FixedTwoLayerNet<typename Record::Weight>;
    // One tableLength sizes both the sigmoid table and its logarithm, so the two must have equally
    // many entries.
    catalogue.add<R>({&R::layerSizes,
                      &R::tableLength,
                      &R::scaleCount,
                      &R::weightCount,
                      {&R::sigmoidTable, &R::tableLength},
                      {&R::logSigmoidTable, &R::tableLength},
                      {&R::scales, &R::scaleCount},
                      {&R::weights, &R::weightCount}},
                     kTypeName<Record>);
}

// Works like the two-layer template, but the layer sizes are a counted array here, and layerCount
// also sizes the flags: a net with layerCount 5 stores five of each.
template <class Record>
void describeMultiLayerNet(Catalogue& catalogue) {
    using R = FixedMultiLayerNet<typename Record::Weight>;
    catalogue.add<R>({&R::layerCount,
                      &R::scaleCount,
                      &R::weightCount,
                      {&R::layerSizes, &R::layerCount},
                      {&R::layerFlags, &R::layerCount},
                      {&R::scales, &R::scaleCount},
                      {&R::weights, &R::weightCount}},
                     kTypeName<Record>);
}

}  // namespace

void describeNetRecords(Catalogue& catalogue) {
    describeTwoLayerNet<cnnC>(catalogue);
    describeTwoLayerNet<innC>(catalogue);
    describeMultiLayerNet<dnnC>(catalogue);
    describeMultiLayerNet<dnnS>(catalogue);
    {
        using R = nnC;
        catalogue.add<R>({&R::layerSizes, &R::spareByte, &R::weightCount, {&R::weights, &R::weightCount}});
    }
    {
        using R = dnnF;
        // The same order as the fixed-point multi-layer nets, less the scales and their count.
        catalogue.add<R>({&R::layerCount,
                          &R::weightCount,
                          {&R::layerSizes, &R::layerCount},
                          {&R::layerFlags, &R::layerCount},
                          {&R::weights, &R::weightCount}});
    }
    // An array of whole net records, as many as the leading i32 at position 0 says.
    catalogue.addListed("dnn/cC/array", "i32 dnn/cC[0]");
}

}  // namespace zyn
