#pragma once
#include <string>
#include <vector>

#include "menus/HyperLinkDetails.h"
#include "platform/core/Component.h"
#include "platform/ui/RichText.h"

class Registry;

// Opens the address of a link clicked in the rich text on the same object.
class HrefManager : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    std::vector<HyperLinkDetails> hyperLinkDetails;

    void onEnable() override;
    void onDisable() override;
    void OnHrefClick(const std::string& hrefName);

private:
    Ref<RichText> text_;
    RichText::Token token_ = 0;
};
