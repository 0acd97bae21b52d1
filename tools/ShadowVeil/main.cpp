// ShadowVeil: covers all displays with black and a picture until it is killed.
#include <QCoreApplication>
#include <cstdlib>

#include "tools/ShadowVeil/overlay_window.h"
#include "tools/ShadowVeil/picture.h"
#include "tools/common/options.h"

int main(int argc, char* argv[]) {
    const QCoreApplication application(argc, argv);
    if (QCoreApplication::arguments().contains("-check")) return EXIT_SUCCESS;
    QCoreApplication::addLibraryPath(QCoreApplication::applicationDirPath() + "/plugins");

    tools::Options options(
        "Description: displays a topmost window over the complete screen, optionally with a user defined picture",
        {{"f", "pictureFileName", "file"}, {"d", "display zoom mode", "mode"}});
    if (const auto exitCode = options.read()) return *exitCode;

    veil::preparePicture(options.value("f"));
    veil::Overlay overlay{veil::loadPictureBitmap(veil::preparedPicturePath()),
                          veil::ZoomMode{options.value("d").toInt()}};
    return veil::createOverlayWindow(overlay) ? QCoreApplication::exec() : EXIT_FAILURE;
}
