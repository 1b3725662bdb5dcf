// The fifteen picture accessors, each with a held picture of its own.
#include "common/picture_resources.h"

#include "common/picture_resources_cache.h"
#include "common/resources_folder.h"

namespace PictureResources {
namespace {

// The folder cannot move while the process runs; working it out once keeps the scan thread away
// from the application object, which is not safe to query from two threads at once.
const platform::FolderItem& ResourcesFolder() {
  static const platform::FolderItem folder = gKestraneGlobals1::FS_GetResourcesFolder();
  return folder;
}

}  // namespace

// Function-local statics are made on first use without a race.
#define TM_PICTURE(name)                   \
  QImage _x_##name() {                     \
    static HeldPicture held(#name ".jpg"); \
    return held.Get(ResourcesFolder());    \
  }

TM_PICTURE(iconactionmask)
TM_PICTURE(iconaction)
TM_PICTURE(iconuniversal)
TM_PICTURE(iconmac)
TM_PICTURE(buttoniconmask)
TM_PICTURE(buttonicon)
TM_PICTURE(bottomedge)
TM_PICTURE(facebook)
TM_PICTURE(twitter)
TM_PICTURE(background)
TM_PICTURE(blogger)
TM_PICTURE(meetup)
TM_PICTURE(friendster)
TM_PICTURE(google)
TM_PICTURE(youtube)

}  // namespace PictureResources
