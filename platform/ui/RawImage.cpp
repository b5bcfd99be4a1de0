/*
 * Adds the picture's name to the scene fields; the decoded picture is not one.
 */
#include "platform/ui/RawImage.h"
#include "platform/media/Texture2D.h"
#include "platform/scene/Registry.h"
#include "platform/ui/Widget.h"
#include "platform/ui/WidgetBinding.h"

void RawImage::bind(Registry& r) { bindWidget<RawImage>(r, "RawImage").field("texture", &RawImage::texture); }
