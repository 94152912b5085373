// The article's medium picture as the article panels and the detail view draw it: loaded
// through the picture pipeline (so every format it reads, upright by EXIF), painted at
// the box's top-left corner unscaled, or, when there is none, a grey (128, 128, 128)
// diagonal cross-hatch with an outline (panels) or plain grey (detail view).
#pragma once

#include <QImage>
#include <QRect>
#include <string>

class QPainter;

namespace quarvel {
struct AppFolders;
}

namespace quarvel::pictures {

enum class NoPictureLook { Hatched, Plain };

// MediumImageFile (Windows-1252) as the panels take it: empty, missing or unreadable
// gives a null image; a name with a backslash or a leading "/" is a complete path, any
// other lies in MediumImagesFolder.
QImage loadArticlePicture(const AppFolders& folders, const std::string& mediumImageFile);

// `background` fills what the picture leaves free.
void paintArticlePicture(QPainter& painter, const QRect& box, const QImage& picture, NoPictureLook look,
                         const QColor& background);

}  // namespace quarvel::pictures
