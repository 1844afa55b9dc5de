// morvale_write_icon SIZE FILE: the window's icon at one size as a PNG, for the installed icon
// theme. A build tool, not installed; it needs no display.
#include "window/AppIcon.hpp"

#include <QImage>
#include <QString>

#include <exception>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: morvale_write_icon SIZE FILE.png\n";
        return 2;
    }
    int size = 0;
    try {
        size = std::stoi(argv[1]);
    } catch (const std::exception&) {
        size = 0;
    }
    if (size < 16 || size > 1024) {
        std::cerr << "morvale_write_icon: size '" << argv[1] << "' is not from 16 to 1024\n";
        return 2;
    }
    if (!morvale::DrawAppIcon(size).save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::cerr << "morvale_write_icon: cannot write '" << argv[2] << "'\n";
        return 1;
    }
    return 0;
}
