/*
 * Loads the picture an article panel shows and paints it, or a no-picture placeholder, into a box.
 * Loading resolves the path with panelPicturePath and turns any PictureError into a null image.
 * paintArticlePicture then draws a null image in the placeholder look chosen by the caller.
 */
#include "pictures/forms/article_picture_paint.h"

#include <QPainter>

#include "core/app_folders.h"
#include "pictures/article_pictures.h"
#include "pictures/forms/picture_view.h"
#include "pictures/picture_loader.h"

namespace quarvel::pictures {

QImage loadArticlePicture(const AppFolders& folders, const std::string& mediumImageFile) {
  const std::string path = panelPicturePath(folders, mediumImageFile);
  if (path.empty()) return {};
  try {
    return toQImage(loadPictureFile(path));
  } catch (const PictureError&) {
    return {};  // drawn as "no picture"
  }
}

void paintArticlePicture(QPainter& painter, const QRect& box, const QImage& picture, NoPictureLook look,
                         const QColor& background) {
  const QColor grey(kNoPictureGrey, kNoPictureGrey, kNoPictureGrey);
  // The picture is drawn unscaled from the top-left corner and clipped to the box; the background
  // fills any uncovered area.
  if (!picture.isNull()) {
    painter.fillRect(box, background);
    // save and restore keep the clip from affecting later painting with the same painter.
    painter.save();
    painter.setClipRect(box);
    painter.drawImage(box.topLeft(), picture);
    painter.restore();
    return;
  }
  // The plain look is a solid grey box.
  if (look == NoPictureLook::Plain) {
    painter.fillRect(box, grey);
    return;
  }
  painter.fillRect(box, background);
  painter.fillRect(box, QBrush(grey, Qt::DiagCrossPattern));
  painter.setPen(grey);
  // Shrinking by one pixel keeps the outline inside the box.
  painter.drawRect(box.adjusted(0, 0, -1, -1));
}

}  // namespace quarvel::pictures
