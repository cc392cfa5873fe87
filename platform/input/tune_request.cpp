/*
 * Holds one pending path: an offer overwrites it, and taking it leaves an empty string, which also
 * means no offer.
 */
#include "platform/input/tune_request.h"

#include "platform/machine/service_state.h"
#include "platform/services.h"

namespace {
std::string offered;
}  // namespace

namespace platform {

void OfferTune(const std::string& path) { offered = path; }

}  // namespace platform

namespace services {

void ResetTuneRequest() { offered.clear(); }

std::string TakeTuneRequest() {
    std::string path;
    path.swap(offered);
    return path;
}

}  // namespace services
