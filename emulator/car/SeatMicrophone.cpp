#include "SeatMicrophone.h"

#include <algorithm>
#include <cmath>

namespace caraudio::emulator {

SeatMicrophone::SeatMicrophone(const VirtualCar& car, Microphone mic, unsigned noiseSeed)
    : mic_(std::move(mic)),
      state_(mic_.sections.size()),
      scratch_(kCarBlockFrames),
      random_(noiseSeed),
      noise_(0.0, std::pow(10.0, car.noiseDb / 20)) {
    for (size_t c = 0; c < kChannelCount; ++c)
        paths_[c] = std::make_unique<BlockConvolver>(car.responses[c], kCarBlockFrames);
}

void SeatMicrophone::Run(const std::array<const double*, kChannelCount>& outputs, double* mic) {
    for (size_t i = 0; i < kCarBlockFrames; ++i) mic[i] = noise_(random_);
    for (size_t c = 0; c < kChannelCount; ++c) {
        std::copy(outputs[c], outputs[c] + kCarBlockFrames, scratch_.begin());
        paths_[c]->Run(scratch_.data());
        for (size_t i = 0; i < kCarBlockFrames; ++i) mic[i] += scratch_[i];
    }
    for (size_t s = 0; s < mic_.sections.size(); ++s) {
        for (size_t i = 0; i < kCarBlockFrames; ++i) mic[i] = state_[s].Step(mic_.sections[s], mic[i]);
    }
}

}  // namespace caraudio::emulator
