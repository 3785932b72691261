#include "platform/application.h"
#include "viewer/morvek.h"

int main(int, char *argv[])
{
    // Decoding the frames is the longest part of start-up; it runs while Qt
    // sets itself up.
    auto frames = Morvek::decodeFrames();
    platform::Application application(argv[0]);
    Morvek form(std::move(frames));
    form.show();
    return platform::Application::exec();
}
