// The program's 16-colour pictures made ready for the screen: the colour of a picture's
// lower-left pixel is drawn transparent, and scaled screens get sharp pixel copies.
#pragma once

class QIcon;
class QImage;

// `picture` with every pixel of its lower-left pixel's colour made transparent.
QImage Transparent(const QImage& picture);

// Adds `picture`, made transparent, to `icon` in `mode`, with copies of every pixel
// doubled and tripled: on a screen scaled by 2 or 3 the icon takes those, where Qt would
// otherwise smooth the small picture into a blur.
void AddPicture(QIcon& icon, const QImage& picture, int mode);
