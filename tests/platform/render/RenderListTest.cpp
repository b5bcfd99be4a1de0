/*
 * Runs a whole Engine on a small world with headless output devices and checks what reaches them.
 * During frame() the engine fills its own render and audio lists from the scene and passes them
 * on, so the tests read both the device counters and the lists. The references returned by
 * renderList() and audioList() stay valid from frame to frame and show the latest contents. The
 * last test covers an engine with no devices, where a list is built on request alone.
 */
#include "platform/render/RenderList.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/runtime/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/media/AudioSource.h"
#include "platform/render/AudioList.h"
#include "platform/services/AudioDevice.h"
#include "platform/services/Renderer.h"

namespace {

// Three boxes share a paint, a sphere has its own, one box is hidden; a camera, a sky, rain.
const char* kWorld = R"({"objects": [
  {"name": "Materials", "children": [
    {"name": "Paint", "components": [{"type": "Material", "color": "#FF0000"}]},
    {"name": "Glass", "components": [{"type": "Material", "color": "#00FF00"}]},
    {"name": "Sky", "components": [{"type": "Material", "color": "#3070C0", "mainTexture": "day"}]}]},
  {"name": "RenderSettings", "components": [{"type": "RenderSettings", "skybox": "/Materials/Sky:Material"}]},
  {"name": "Main Camera", "tag": "MainCamera", "position": [0, 2, -10], "components": [{"type": "Camera"},
    {"type": "AudioSource", "clip": "hum", "playOnAwake": true, "loop": true}]},
  {"name": "A", "components": [{"type": "MeshRenderer", "mesh": "box", "material": "/Materials/Paint:Material"}]},
  {"name": "B", "position": [3, 0, 0], "scale": [2, 1, 1],
   "components": [{"type": "MeshRenderer", "mesh": "box", "material": "/Materials/Paint:Material"}]},
  {"name": "C", "components": [{"type": "MeshRenderer", "mesh": "box", "material": "/Materials/Paint:Material"}]},
  {"name": "Hidden", "active": false,
   "components": [{"type": "MeshRenderer", "mesh": "box", "material": "/Materials/Paint:Material"}]},
  {"name": "Ball", "components": [{"type": "MeshRenderer", "mesh": "sphere", "material": "/Materials/Glass:Material"}]},
  {"name": "Rain", "components": [{"type": "ParticleSystem", "effect": "rain"},
    {"type": "AudioSource", "clip": "rain", "playOnAwake": true, "mute": true}]}
]})";

// Either device may be null, which the audio test and the last test rely on. Since this function
// returns a value, a failed load is reported with a non-fatal check, and the engine is returned
// all the same.
std::unique_ptr<Engine> engineWith(std::shared_ptr<Renderer> r, std::shared_ptr<AudioDevice> a) {
    EngineConfig cfg;
    cfg.memoryStore = true;
    cfg.echoLog = false;
    cfg.renderer = std::move(r);
    cfg.audio = std::move(a);
    auto e = std::make_unique<Engine>(cfg);
    EXPECT_TRUE(e->scenes().loadFromText(kWorld, "world.json", 5));
    return e;
}

TEST(RenderListTest, ShownMeshesBatchByMeshAndMaterialWithCameraSkyAndEffects) {
    auto renderer = std::make_shared<HeadlessRenderer>();
    auto audio = std::make_shared<HeadlessAudio>();
    auto e = engineWith(renderer, audio);
    e->frame(1.f / 60);
    EXPECT_EQ(renderer->frames, 1u);
    EXPECT_EQ(renderer->lastMeshes, 4u) << "the hidden box is not drawn";
    // Lists and counters describe a single frame, so the numbers are exact: three boxes in Paint
    // make one batch and the ball in Glass the other.
    EXPECT_EQ(renderer->lastBatches, 2u) << "one call for the three boxes, one for the ball";

    const RenderList& list = e->renderList();
    ASSERT_TRUE(list.hasCamera);
    EXPECT_EQ(list.camera.position, vec3(0, 2, -10));
    EXPECT_EQ(list.sky, "day");
    // The sky's colour and picture both come from the material named by RenderSettings. Its blue
    // is 0xC0, and 192 / 255 is about 0.753.
    EXPECT_NEAR(list.skyColor.b, 0.75f, 0.01f);
    ASSERT_EQ(list.particles.size(), 1u);
    EXPECT_EQ(list.particles[0].effect, "rain");
    // Instances carry their world placement and a shared material entry.
    ASSERT_EQ(list.meshes.size(), 4u);
    // Scene order again: indices 0 to 2 are the boxes A, B and C, and index 3 is the ball.
    EXPECT_EQ(list.meshes[0].material, list.meshes[1].material);
    EXPECT_NE(list.meshes[0].material, list.meshes[3].material);
    // B's matrix holds its position in the fourth column and its x scale of 2 in the first.
    EXPECT_EQ(list.meshes[1].world[3], glm::vec4(3, 0, 0, 1));
    EXPECT_FLOAT_EQ(list.meshes[1].world[0][0], 2);
    EXPECT_FLOAT_EQ(list.materials[list.meshes[0].material].color.r, 1);

    // The muted rain is not heard; the hum is.
    EXPECT_EQ(audio->frames, 1u);
    EXPECT_EQ(audio->lastAudible, 1u);

    e->scene()->find("Ball")->setActive(false);
    // A change to the scene shows up in the next frame's list: without the ball, one of the two
    // batches is left.
    e->frame(1.f / 60);
    EXPECT_EQ(renderer->lastBatches, 1u);
}

TEST(AudioListTest, VoicesCarryHeardValuesStartOnceAndOneShotsAreTakenOnce) {
    auto audio = std::make_shared<HeadlessAudio>();
    auto e = engineWith(nullptr, audio);
    e->frame(1.f / 60);
    // Kept as a reference on purpose: after each later frame() the same object holds that frame's
    // voices and shots.
    const AudioList& list = e->audioList();
    // Both playing sources are voices; the muted rain is one heard as nothing.
    ASSERT_EQ(list.voices.size(), 2u);
    EXPECT_EQ(list.voices[0].clip, "hum");
    EXPECT_TRUE(list.voices[0].loop);
    EXPECT_TRUE(list.voices[0].started);
    EXPECT_EQ(list.voices[1].clip, "rain");
    // Muting sets the volume to 0 but keeps the voice in the list, so its play goes on unheard.
    EXPECT_EQ(list.voices[1].volume, 0);
    // The source id ties a voice to its AudioSource across frames; a position in the list would
    // not do, as the end of this test shows.
    const uint64_t hum = list.voices[0].source;
    EXPECT_NE(hum, list.voices[1].source);

    auto* source = e->scene()->find("Main Camera")->getComponent<AudioSource>();
    source->volume = 7;  // heard clamped
    source->pitch = 100;
    source->playOneShot({"click"}, 0.5f);
    e->frame(1.f / 60);
    ASSERT_EQ(list.voices.size(), 2u);
    EXPECT_EQ(list.voices[0].source, hum);
    EXPECT_FALSE(list.voices[0].started) << "the same play carries on";
    // Volume 7 is heard as 1 and pitch 100 as 4. The clamping happens on the way into the list, so
    // a script may set values out of range.
    EXPECT_EQ(list.voices[0].volume, 1);
    EXPECT_EQ(list.voices[0].pitch, 4);
    ASSERT_EQ(list.shots.size(), 1u);
    EXPECT_EQ(list.shots[0].clip, "click");
    // The source's volume is clamped before the shot's own is applied: 1 * 0.5 = 0.5. Clamping the
    // product, 7 * 0.5 = 3.5, would give 1 instead.
    EXPECT_FLOAT_EQ(list.shots[0].volume, 0.5f);

    source->play();  // from the top again
    e->frame(1.f / 60);
    // The hum was still playing, so this flag is what tells the device to restart the clip and not
    // just carry on.
    EXPECT_TRUE(list.voices[0].started);
    EXPECT_TRUE(list.shots.empty()) << "a one-shot is in one list only";
    source->stop();
    e->frame(1.f / 60);
    // A stopped source leaves the list at once, and the rain moves up from index 1 to 0.
    ASSERT_EQ(list.voices.size(), 1u);
    EXPECT_EQ(list.voices[0].clip, "rain");
}

TEST(RenderListTest, WithoutARendererNothingIsBuilt) {
    auto e = engineWith(nullptr, nullptr);
    e->frame(1.f / 60);
    // With no renderer to hand it to, the frame skips the work of building the list and leaves it
    // at its defaults.
    EXPECT_TRUE(e->renderList().meshes.empty());
    EXPECT_FALSE(e->renderList().hasCamera);
    // Tools may still ask for one.
    RenderList list;
    // Fills a list owned by the caller and needs no renderer. It finds the same four shown meshes
    // as a drawn frame does.
    e->buildRenderList(list);
    EXPECT_EQ(list.meshes.size(), 4u);
}

}  // namespace
