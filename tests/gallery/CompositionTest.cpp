/*
 * Checks how saved compositions pass between the store, the loader's list and the gallery, and
 * when the end screen is allowed to save one. The AsyncLoad tests fill slots before start(), then
 * compare the loader's list with the store and follow it across reloads. The VexoAddRewarded tests
 * add an end screen through the fixture's extra hook and play the advertising service by hand:
 * they set rewardedLoaded, press ShowRewarded and call the listener's callbacks themselves. The
 * outcome of a press is read from store keys, button states and recorded analytics events.
 */
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "GalleryScene.h"
#include "gallery/VexoAddRewarded.h"
#include "services/Tallo.h"

namespace pindora {
namespace {

using test::GalleryScene;
using test::storeComposition;

// Looks the loader up anew on each call, so the count also holds after a reload.
int loaded(const GalleryScene& f) {
  return f.loader().compositionCount();
}

TEST(AsyncLoad, AnEmptyStoreGivesAnEmptyLoadedList) {
  GalleryScene f;
  f.start();
  EXPECT_TRUE(f.loader().Loaded);
  EXPECT_EQ(loaded(f), 0);
}

TEST(AsyncLoad, ReadsTheSlotsUpToTheFirstGapAndSavesIntoTheGap) {
  GalleryScene f;
  // Slot 2 is left out, so reading stops there and the list has two entries although three are
  // stored.
  for (int n : {0, 1, 3}) storeComposition(f.store, n, n);
  // The codes 2, 4 and 5 differ from each other and from level 1, so two swapped fields would
  // show.
  f.store.setInt("canvasCode1", 2);
  f.store.setInt("frameCode1", 4);
  f.store.setInt("decorCode1", 5);
  f.start();
  ASSERT_EQ(loaded(f), 2);
  const Composition& c = (*f.loader().allCompositions)[1];
  EXPECT_EQ(c.PictureCode.view(), f.store.getText("pictureCode1"));
  // The store's own text, not a second copy of it.
  EXPECT_EQ(c.PictureCode.view().data(),
            std::get<std::string>(f.store.values().at("pictureCode1")).data());
  EXPECT_EQ(c.Level, 1);
  EXPECT_EQ(c.Canvas, 2);
  EXPECT_EQ(c.Frame, 4);
  EXPECT_EQ(c.Decor, 5);

  Texture picture(4, 3);
  // The result is the slot written: 2, the first free one and also the list's length before the
  // save.
  EXPECT_EQ(saveComposition(*f.scene, picture, 6), 2);
  EXPECT_EQ(f.store.getInt("levelCode2"), 6);
  // Slot 3 stays in the store unseen; the list now ends with slot 2.
  EXPECT_TRUE(f.store.has("pictureCode3"));
  ASSERT_EQ(loaded(f), 3);
  EXPECT_EQ((*f.loader().allCompositions)[2].PictureCode.key(), "pictureCode2");
}

TEST(AsyncLoad, OneLoaderSurvivesReloadsAndKeepsItsList) {
  GalleryScene f;
  storeComposition(f.store, 0);
  f.start();
  AsyncLoad* first = &f.loader();
  auto list = first->allCompositions;
  for (int i = 0; i < 3; ++i) {
    f.scene->loadScene();
    // The first frame carries out the reload, which builds a second tagged loader; the next one
    // sees that duplicate gone.
    f.frames(2);
  }
  EXPECT_EQ(f.scene->findAllWithTag("LoadPictures").size(), 1u);
  EXPECT_EQ(&f.loader(), first);
  // Compares the pointers, so a reload has to keep the very same list and not build an equal one.
  EXPECT_EQ(f.loader().allCompositions, list);
  // The gallery of the fresh scene works on that same list.
  EXPECT_EQ(f.gallery().allCompositions, list);
}

TEST(AsyncLoad, ADuplicateStillLoadsInTheFrameItIsDoomed) {
  GalleryScene f;
  storeComposition(f.store, 0);
  f.start();
  f.scene->loadScene();
  // Ends the frame directly, to stop between the duplicate's creation and its removal, which
  // frames(1) below completes.
  f.scene->endFrame();  // the reload: the duplicate is created, not yet gone
  std::vector<Object*> both = f.scene->findAllWithTag("LoadPictures");
  ASSERT_EQ(both.size(), 2u);
  for (Object* o : both) EXPECT_EQ(o->get<AsyncLoad>()->compositionCount(), 1);
  f.frames(1);
  EXPECT_EQ(f.scene->findAllWithTag("LoadPictures").size(), 1u);
}

// The end screen's save: the four objects, a picture to save and Tallo.
struct EndScreen {
  // The level and the extra hook must be set before start(), because that call builds the scene
  // and runs the hook.
  explicit EndScreen(GalleryScene& f, int level) : fixture(f) {
    f.store.setInt("actualLevel", level);
    f.extra = [this](Scene& s) {
      Object* end = s.createObject("End");
      auto* v = end->add<VexoAddRewarded>();
      v->ButtonGoToGallery = s.createObject("GoToGallery", end);
      // The gallery and save buttons start hidden, so finding one shown later proves that the
      // component switched it on.
      v->ButtonGoToGallery->setActive(false);
      v->Loading = s.createObject("Loading", end);
      v->SaveButton = s.createObject("Save", end);
      v->SaveButton->setActive(false);
      v->videoSigns = s.createObject("VideoSigns", end);
      v->Picture = std::make_shared<Texture>(4, 3);
      v->tallo = s.createObject("Tallo")->add<Tallo>();
    };
    f.start();
  }
  VexoAddRewarded& save() const { return *fixture.at("End")->get<VexoAddRewarded>(); }
  bool shown(const char* name) const {
    return fixture.at(std::string("End/") + name)->activeSelf();
  }
  RecordingAdvertising& ads() const { return fixture.services.advertising; }
  // Counts the events of one kind; an empty label matches every label. Each comparison adds 0 or
  // 1.
  int events(const std::string& kind, const std::string& label = "") const {
    int n = 0;
    for (auto& e : fixture.services.analytics.events) {
      n += e.kind == kind && (label.empty() || e.label == label);
    }
    return n;
  }
  GalleryScene& fixture;
};

TEST(VexoAddRewarded, BelowLevelSevenOnePressSavesWithoutAVideo) {
  GalleryScene f;
  EndScreen end(f, 6);
  // A video is ready here, so the empty call log below shows that level 6 skips it by rule and not
  // for lack of one.
  end.ads().rewardedLoaded = true;
  EXPECT_TRUE(end.shown("Save"));
  EXPECT_FALSE(end.shown("Loading"));
  EXPECT_FALSE(end.shown("VideoSigns"));
  end.save().ShowRewarded();
  EXPECT_TRUE(end.ads().calls.empty());
  // The default of -1 tells a missing key from a stored level.
  EXPECT_EQ(f.store.getInt("levelCode0", -1), 6);
  EXPECT_FALSE(end.shown("Save"));
  EXPECT_TRUE(end.shown("GoToGallery"));
  EXPECT_EQ(end.events("event", "PictureSaved"), 1);
  EXPECT_EQ(end.events("adImpression"), 0);
  // The new composition is last in the shared list, plain.
  ASSERT_EQ(f.loader().compositionCount(), 1);
  const Composition& c = f.loader().allCompositions->back();
  // The 25 characters are eight decimal numbers, each followed by a space; the rest of the text is
  // not compared.
  EXPECT_EQ(c.PictureCode.view().substr(0, 25), "137 80 78 71 13 10 26 10 ");
  EXPECT_EQ(c.Level, 6);
  EXPECT_EQ(c.Canvas, 0);
  EXPECT_EQ(c.Frame, 0);
  EXPECT_EQ(c.Decor, 0);
}

TEST(VexoAddRewarded, FromLevelSevenALoadedVideoMustFinishBeforeTheSave) {
  GalleryScene f;
  EndScreen end(f, 7);
  EXPECT_TRUE(end.shown("VideoSigns"));
  EXPECT_EQ(end.ads().count("disableLocationPermissionCheck"), 1);
  ASSERT_EQ(end.ads().count("initialize"), 1);
  EXPECT_EQ(end.ads().rewarded, &end.save());
  // The video becomes ready only after start(), so the press has to ask for its state at that
  // moment.
  end.ads().rewardedLoaded = true;

  end.save().ShowRewarded();
  EXPECT_EQ(end.ads().count("show"), 1);
  EXPECT_EQ(end.events("adImpression"), 1);
  // Frames alone must not bring the save: it waits for the finished report, and the button stays
  // until then.
  f.frames(2);
  EXPECT_FALSE(f.store.has("pictureCode0"));
  EXPECT_TRUE(end.shown("Save"));

  end.ads().rewarded->onRewardedVideoFinished(1, "reward");
  end.ads().rewarded->onRewardedVideoClosed(true);
  EXPECT_TRUE(f.store.has("pictureCode0"));
  EXPECT_EQ(f.store.getInt("levelCode0", -1), 7);
  EXPECT_FALSE(end.shown("Save"));
  EXPECT_TRUE(end.shown("GoToGallery"));
  EXPECT_EQ(f.loader().compositionCount(), 1);
  EXPECT_EQ(end.events("event", "PictureSaved"), 1);
}

TEST(VexoAddRewarded, AVideoClosedEarlySavesNothingAndThePlayerMayPressAgain) {
  GalleryScene f;
  EndScreen end(f, 9);
  end.ads().rewardedLoaded = true;
  end.save().ShowRewarded();
  // Closing with false ends the wait for a reward, which is why the finished report that follows
  // has nothing to save.
  end.ads().rewarded->onRewardedVideoClosed(false);
  EXPECT_FALSE(f.store.has("pictureCode0"));
  EXPECT_TRUE(end.shown("Save"));
  // A stray finished report after the close saves nothing either.
  end.ads().rewarded->onRewardedVideoFinished(1, "reward");
  EXPECT_FALSE(f.store.has("pictureCode0"));

  end.save().ShowRewarded();
  EXPECT_EQ(end.ads().count("show"), 2);
  end.ads().rewarded->onRewardedVideoFinished(1, "reward");
  EXPECT_TRUE(f.store.has("pictureCode0"));
  // Two presses and two finished reports leave one composition, so slot 1 must stay empty.
  EXPECT_FALSE(f.store.has("pictureCode1"));
}

TEST(VexoAddRewarded, FromLevelSevenWithNoVideoReadyThePressSavesAtOnce) {
  GalleryScene f;
  EndScreen end(f, 8);
  end.save().ShowRewarded();
  EXPECT_EQ(end.ads().count("show"), 0);
  EXPECT_TRUE(f.store.has("pictureCode0"));
  // A video that loads afterwards does not bring the save button back.
  end.ads().rewarded->onRewardedVideoLoaded(false);
  EXPECT_FALSE(end.shown("Save"));
}

TEST(VexoAddRewarded, TheServiceForgetsTheEndScreenWhenItGoes) {
  GalleryScene f;
  EndScreen end(f, 7);
  ASSERT_NE(end.ads().rewarded, nullptr);
  // The service holds a pointer to the component, so it must be cleared when the object goes, or a
  // late callback would reach a dead listener. From here on end.save() must not be called, as its
  // lookup would find no object.
  f.at("End")->destroy();
  f.frames(1);
  EXPECT_EQ(end.ads().rewarded, nullptr);
}

}  // namespace
}  // namespace pindora
