// A downloaded campaign description, decided on by the campaign manager as after its download.
#include "FuzzSupport.h"
#include "Managers/ORVInAppCampaignManager.h"
#include "Model/ORVBookModel.h"
#include "Utils/ORVConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orvfuzz::engine();
    static ORVInAppCampaignManager* manager = [] {
        // Picture requests go to a closed loopback port and fail at once.
        ORVConfig::setOverride("siteRoot", "http://127.0.0.1:9/");
        ORVInAppCampaignManager* campaign = ORVInAppCampaignManager::getInstance();
        campaign->start(ORVBookModel::create());
        return campaign;
    }();
    std::string text = orvfuzz::text(data, size);
    if (const std::size_t zero = text.find('\0'); zero != std::string::npos) text.resize(zero);
    manager->parseJson(text);
    orvfuzz::endInput();
    return 0;
}
