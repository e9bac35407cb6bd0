#include "acoustic/netedit/conversions.h"
#include "recog/recognizer/recognizer.h"
#include "recog/recognizer/refusals.h"
#include "runtime/objects/session.h"

using namespace zyn;

int zynRecogDowngradeToCnn(zynSession_t* session, zynRecog* recog) {
    if (!recog) return fail(session, "zynRecogDowngradeToCnn failed: ", kNoRecognizer);
    recogRom& model = recog->model;
    if (!model.multiLayerNet) return fail(session, "zynRecogDowngradeToCnn failed: no DNN available to downgrade");

    // The rows and any attached search were checked against the net that scores now, which may be another one.
    Owned<cnnC> net = dnnDowngradeToCnn(*model.multiLayerNet);
    NetScorer scorer;
    if (!net || !scorer.use(*net) || !scorer.fits(recog->frontEnd.featureDim) ||
        scorer.outputCount() > recog->scorer.outputCount()) {
        return fail(session, "zynRecogDowngradeToCnn failed: failed to downgrade net");
    }

    // `model` is the recogniser's own copy of the description, so a static model stays as it is.
    recog->scorer = std::move(scorer);
    model.twoLayerNet = net.get();
    model.multiLayerNet = nullptr;
    recog->ownedParts.twoLayerNet = std::move(net);
    recog->ownedParts.multiLayerNet.reset();
    return 1;
}
