#include "recog/recognizer/kept_audio.h"

namespace zyn {

void KeptAudio::append(std::span<const int16_t> samples) {
    store_.insert(store_.end(), samples.begin(), samples.end());
}

void KeptAudio::appendWithinCap(std::span<const int16_t> samples) {
    if (cap_ == 0) return;
    // Closing the gap moves seconds of audio, so it waits until that is rare compared with the buffers that arrive.
    if (dropped_ >= cap_ / 2) store_.erase(store_.begin(), store_.begin() + std::exchange(dropped_, 0));
    append(samples);
    const size_t wanted = std::max<size_t>(cap_, samples.size());
    if (store_.size() - dropped_ > wanted) dropped_ = store_.size() - wanted;
}

void KeptAudio::clear() {
    store_ = HeapVector<int16_t>();
    dropped_ = 0;
}

}  // namespace zyn
