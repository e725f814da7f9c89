#include <nkcad/sheet/sheetsurfacefeatures.h>

namespace nkcad {

// Until the feature search lands, a sheet carries no features of its own.
nkstd::vector<Feature> detectSheetFeatures(Sheet sheet)
{
    nkstd::vector<Feature> features;
    features.emplace_back(std::move(sheet));
    return features;
}

} // namespace nkcad
