/*
 * Registers the label's text, size and font after the fields that every widget shares.
 */
#include "platform/ui/Text.h"
#include "platform/scene/Registry.h"
#include "platform/ui/Widget.h"
#include "platform/ui/WidgetBinding.h"

void Text::bind(Registry& r) {
    bindWidget<Text>(r, "Text")
        .field("text", &Text::text)
        .field("fontSize", &Text::fontSize)
        .field("font", &Text::font);
}
