/*
 * Copies what a scene shows into a RenderList by appending to its vectors, so the caller clears
 * the list and sets `screenSize` first. The camera is read before the rest because the fog, the
 * flat lighting and the direction sprites face follow from it. Meshes, sprites and road strips
 * then refer to one shared `materials` vector by index, and those indices stay good because
 * entries are only added at its end. The UI comes last, through buildUi, which can also run by
 * itself: it flattens the object tree, sorts it by canvas order and turns widgets into rectangles.
 */
#include "platform/render/RenderListBuilder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <tuple>
#include <unordered_map>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/EngineCore.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/media/AnimatedPart.h"
#include "platform/media/Camera.h"
#include "platform/media/Material.h"
#include "platform/media/MeshRenderer.h"
#include "platform/media/ParticleSystem.h"
#include "platform/media/RenderSettings.h"
#include "platform/media/RoadStrip.h"
#include "platform/media/SpriteRenderer.h"
#include "platform/paths/RoutePath.h"
#include "platform/render/ArtBook.h"
#include "platform/render/RenderList.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiInput.h"
#include "platform/ui/UiLayout.h"

namespace {
// A point is scaled first, then rotated, then moved. `shift` joins the translation, so it is in
// world units and the object's own scale does not stretch it.
glm::mat4 worldMatrix(const GameObject& o, vec3 shift = vec3(0)) {
    glm::mat4 m = glm::translate(glm::mat4(1), o.position() + shift) * glm::mat4_cast(o.rotation());
    return glm::scale(m, o.lossyScale());
}

// An object that has a widget, with the sorting order it got from the canvases above it. The
// pointer is borrowed from the scene and used only within one buildUi call.
struct UiEntry {
    int order = 0;
    const GameObject* object = nullptr;
};

// Walks depth first and adds a parent before its children, so children are drawn over it. `order`
// is passed by value: a canvas sets it for its own subtree and leaves its siblings alone. An
// inactive object cuts off its whole branch, while a disabled canvas just lets the outer order
// through.
void collectUi(const GameObject& o, int order, std::vector<UiEntry>& out) {
    if (!o.activeInHierarchy()) return;
    if (const Canvas* c = o.getComponent<Canvas>(); c && c->enabled()) order = c->sortingOrder;
    if (o.getComponent<Widget>()) out.push_back({order, &o});
    for (size_t i = 0; i < o.childCount(); ++i) collectUi(*o.child(i), order, out);
}

// Takes null, so the result of getComponent can be passed straight in; a missing widget counts as
// not shown.
bool shown(const Widget* w) { return w && w->enabled() && !w->destroying(); }

// Rich text on the fixed grid its links are hit-tested on: RichText::wrap breaks the lines at
// spaces, for as many characters as fit at RichText::kAdvance of the font size each, drawn in
// the monospaced face sized so its advance is exactly that; links are underlined.
void richText(const RichText& t, const ScreenRect& r, float scale, vec2 screen, RenderList& out) {
    const std::string& s = t.text;
    // The floor of one pixel keeps the division below finite when the font size or scale is zero.
    const float advance = std::max(1.f, t.fontSize * RichText::kAdvance * scale);
    const float line = std::max(1.f, t.fontSize * RichText::kLineHeight * scale);
    // Whole characters only: 410 pixels at an advance of 16 gives 25 per line. A box narrower than
    // one character still gets one, so wrapping can advance.
    const size_t perLine = std::max<size_t>(1, static_cast<size_t>(r.size().x / advance));
    // DejaVu Sans Mono's advance over its ascent-to-descent height, which is what a font size
    // measures here: 1233 / (1901 + 483) font units.
    constexpr float kMonoAdvance = 0.5172f;
    const std::vector<RichText::Line> rows = RichText::wrap(s, perLine);
    for (size_t row = 0; row < rows.size(); ++row) {
        UiRect u;
        u.kind = UiRect::Kind::Text;
        u.min = {r.min.x, r.min.y + row * line};
        u.max = {r.max.x, u.min.y + line};
        u.text = s.substr(rows[row].begin, rows[row].end - rows[row].begin);
        // Works back from the advance to the font size that produces it: 12 pixels gives 12 /
        // 0.5172, about 23.2.
        u.fontSize = advance / kMonoAdvance;
        u.font = UiRect::Font::Mono;
        u.color = t.color;
        u.alignLeft = true;
        // An empty row adds no rectangle, but `row` still counts it, so a blank line keeps its
        // height.
        if (!u.text.empty()) out.ui.push_back(std::move(u));
    }
    for (const RichText::Link& l : t.links())
        for (const ScreenRect& lr : t.linkRects(l.name, screen)) {
            UiRect u;
            u.kind = UiRect::Kind::Rect;
            // The underline is 8% of the line height but at least 2 pixels: 3.2 for a 40 pixel
            // line, 2 for a 20 pixel one. It sits on the bottom edge of the link's rectangle.
            u.min = {lr.min.x, lr.max.y - std::max(2.f, line * 0.08f)};
            u.max = lr.max;
            u.color = {0.35f, 0.6f, 1, 1};
            out.ui.push_back(u);
        }
}
}  // namespace

void RenderListBuilder::build(const Scene& scene, RenderList& out, const UiInput* ui, const ArtBook* art) {
    out.art = art;
    if (Camera* cam = Camera::main(scene)) {
        // A screen of zero height would divide by zero, so 16:9 stands in.
        float aspect = out.screenSize.y > 0 ? out.screenSize.x / out.screenSize.y : 16.f / 9.f;
        out.camera.view = cam->view();
        out.camera.projection = cam->projection(aspect);
        out.camera.position = cam->gameObject().position();
        out.camera.farClip = cam->farClip;
        out.camera.orthographic = cam->orthographic;
        out.hasCamera = true;
    }
    for (RenderSettings* rs : scene.findObjectsOfType<RenderSettings>()) {
        if (Material* sky = rs->skybox.get()) {
            out.skyColor = sky->color;
            out.sky = sky->mainTexture.empty() ? sky->gameObject().name() : sky->mainTexture.name;
        }
        // The first settings object found decides, even if it has no skybox; the list's own sky
        // colour then stays.
        break;
    }
    out.clearColor = out.skyColor;
    out.lights.push_back(RenderLight{});
    // The fog ends well inside the far plane so distant objects fade instead of popping.
    out.fogEnd = std::clamp(out.camera.farClip * 0.6f, 50.f, 800.f);
    // A far plane at 1000 gives fog from 150 to 600; one at 60 gives 36, raised to 50, with fog
    // from 12.5.
    out.fogStart = out.fogEnd * 0.25f;
    if (out.camera.orthographic) {
        // A flat map or board: no depth to fog, and pictures keep their own colours.
        out.fogStart = out.fogEnd = 1e9f;
        out.ambient = {1, 1, 1, 1};
        out.lights.front().intensity = 0;
    }

    std::unordered_map<const Material*, uint32_t> index;
    // Returns the material's place in the list, adding it on first use. The key is the pointer, so
    // two materials with equal values still get two entries. Null is a key like any other:
    // renderers without a material share one default white entry.
    auto materialIndex = [&](const Material* m) -> uint32_t {
        auto it = index.find(m);
        if (it != index.end()) return it->second;
        auto i = static_cast<uint32_t>(out.materials.size());
        RenderMaterial rm;
        if (m) {
            rm.color = m->color;
            rm.texture = m->mainTexture;
        }
        out.materials.push_back(rm);
        index.emplace(m, i);
        return i;
    };
    // Read once, so that moving parts are all posed for the same instant.
    const double now = scene.core().time().time;
    for (MeshRenderer* r : scene.findObjectsOfType<MeshRenderer>()) {
        if (!r->enabled() || r->mesh.empty()) continue;
        const GameObject& o = r->gameObject();
        vec3 shift(0);
        // The offset is in the object's own axes; the rotation turns it into world space. At
        // openness 0.5 an offset of 2 along local x moves the mesh 1 unit that way. A disabled
        // part leaves the mesh at rest.
        if (const AnimatedPart* part = o.getComponent<AnimatedPart>(); part && part->enabled())
            shift = o.rotation() * (part->offset * part->openness(now));
        out.meshes.push_back(
            {r->mesh, materialIndex(r->material.get()), worldMatrix(o, shift), false, art ? art->meshId(r->mesh, r->art) : 0});
    }
    // World sprites: quads facing the camera's way, one material per tint and picture, so
    // they batch like any mesh. A picture is its id in the art book; without a book, its name
    // (the component's own string, not a copy).
    struct SpriteKey {
        uint32_t art;
        // A view into the sprite component's string, valid because the map does not outlive this
        // call. With a book it stays empty, so names that resolve to the same id can share a
        // material.
        std::string_view name;
        std::array<float, 4> tint;
        bool operator<(const SpriteKey& o) const { return std::tie(art, name, tint) < std::tie(o.art, o.name, o.tint); }
    };
    std::map<SpriteKey, uint32_t> spriteMaterials;
    // The camera's rotation replaces the sprite's own, which is ignored. Without a camera the
    // quads stay unrotated.
    const quat facing = out.hasCamera ? Camera::main(scene)->gameObject().rotation() : quat(1, 0, 0, 0);
    const uint32_t quad = art ? art->quadId() : 0;
    for (SpriteRenderer* sr : scene.findObjectsOfType<SpriteRenderer>()) {
        if (!sr->enabled()) continue;
        const uint32_t id = art ? art->pictureId(sr->sprite.name, sr->art) : 0;
        const SpriteKey key{id, art ? std::string_view() : std::string_view(sr->sprite.name),
                            {sr->color.r, sr->color.g, sr->color.b, sr->color.a}};
        auto it = spriteMaterials.find(key);
        if (it == spriteMaterials.end()) {
            RenderMaterial rm;
            rm.color = sr->color;
            if (!art) rm.texture.name = sr->sprite.name;
            rm.art = id;
            out.materials.push_back(rm);
            it = spriteMaterials.emplace(key, static_cast<uint32_t>(out.materials.size() - 1)).first;
        }
        const GameObject& o = sr->gameObject();
        glm::mat4 m = glm::translate(glm::mat4(1), o.position()) * glm::mat4_cast(facing);
        out.meshes.push_back(
            {"quad", it->second, glm::scale(m, o.lossyScale() * vec3(sr->size, 1)), true, quad});
    }
    for (RoadStrip* road : scene.findObjectsOfType<RoadStrip>()) {
        const RoutePath* path = road->path.get();
        if (!road->enabled() || !path) continue;
        const SplinePath& spline = path->spline();
        // Written as a negation so that a NaN length is rejected too.
        if (spline.empty() || !(spline.length() > 0)) continue;
        StripDraw d;
        float step = std::max(road->spacing, 0.25f);
        // Rounds up, so points are never further apart than `step` until the cap of 20000 is
        // reached: a length of 10 with a step of 3 gives 4 segments of 2.5. The loop runs to `n`
        // inclusive, which puts a point on both ends.
        int n = std::clamp(static_cast<int>(std::ceil(spline.length() / step)), 1, 20000);
        d.centre.reserve(static_cast<size_t>(n) + 1);
        for (int i = 0; i <= n; ++i)
            d.centre.push_back(spline.pointAt(spline.length() * i / n) + vec3(0, road->lift, 0));
        d.width = road->width;
        d.material = materialIndex(road->material.get());
        // The segment count is part of the key because another spacing moves the points even when
        // length and width stay the same.
        d.key = road->gameObject().path() + "#" + std::to_string(n) + "#" + std::to_string(spline.length()) + "#" +
                std::to_string(road->width);
        out.strips.push_back(std::move(d));
    }
    for (ParticleSystem* p : scene.findObjectsOfType<ParticleSystem>())
        if (p->enabled() && p->isPlaying())
            out.particles.push_back({p->effect, p->gameObject().position(), p->emissionRate, p->time()});
    buildUi(scene, out, ui, art);
}

void RenderListBuilder::buildUi(const Scene& scene, RenderList& out, const UiInput* ui, const ArtBook* art) {
    // Null keeps the book already in the list.
    if (art) out.art = art;
    std::vector<UiEntry> entries;
    for (auto& root : scene.roots()) collectUi(*root, 0, entries);
    // The sort must be stable: widgets of equal order keep their tree order, parents behind
    // children. Orders 0, 5, 0 become the two zeros as they were found, then the 5.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const UiEntry& a, const UiEntry& b) { return a.order < b.order; });
    const vec2 screen = out.screenSize;
    for (const UiEntry& e : entries) {
        const GameObject& o = *e.object;
        ScreenRect r = UiLayout::rectOf(o, screen);
        auto base = [&](UiRect::Kind kind, const Widget& w) {
            UiRect u;
            u.kind = kind;
            u.min = r.min;
            u.max = r.max;
            u.color = w.color;
            u.interactable = w.interactable;
            return u;
        };
        const Button* button = o.getComponent<Button>();
        bool pressed = ui && shown(button) && ui->held(*button);
        const Image* image = o.getComponent<Image>();
        // An image and a button on one object make a single rectangle: the image is drawn and
        // takes over the button's pressed and interactable state. A button gets its own rectangle
        // only when no image is shown.
        if (shown(image)) {
            UiRect u = base(UiRect::Kind::Image, *image);
            u.sprite = image->sprite.name;
            if (art) u.art = art->pictureId(u.sprite, image->art);
            u.fill = std::clamp(image->fillAmount, 0.f, 1.f);
            u.pressed = pressed;
            if (button) u.interactable = button->interactable;
            out.ui.push_back(std::move(u));
        } else if (shown(button)) {
            UiRect u = base(UiRect::Kind::Button, *button);
            u.pressed = pressed;
            out.ui.push_back(std::move(u));
        }
        // Not an `else`: an object may carry several widgets, and they stack in this order, with
        // text on top.
        if (const RawImage* raw = o.getComponent<RawImage>(); shown(raw)) {
            UiRect u = base(UiRect::Kind::RawImage, *raw);
            u.sprite = raw->texture;
            u.picture = raw->picture;
            out.ui.push_back(std::move(u));
        }
        if (const Slider* s = o.getComponent<Slider>(); shown(s)) {
            UiRect u = base(UiRect::Kind::Slider, *s);
            u.value = s->value();
            u.pressed = ui && ui->held(*s);
            out.ui.push_back(std::move(u));
        }
        // Rich text takes precedence; when it is hidden or empty, a plain text on the same object
        // is drawn instead.
        if (const RichText* rt = o.getComponent<RichText>(); shown(rt) && !rt->text.empty()) {
            richText(*rt, r, UiLayout::scaleOf(o, screen), screen, out);
        } else if (const Text* t = o.getComponent<Text>(); shown(t) && !t->text.empty()) {
            UiRect u = base(UiRect::Kind::Text, *t);
            u.text = t->text;
            // The size is raised to at least 1 before scaling, so the result can still be below
            // one pixel on a small screen.
            u.fontSize = static_cast<float>(std::max(t->fontSize, 1)) * UiLayout::scaleOf(o, screen);
            u.font = t->font == "Mono" ? UiRect::Font::Mono : UiRect::Font::Sans;
            out.ui.push_back(std::move(u));
        }
    }
}
