#include "platform/program.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

namespace platform {

void doEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void end()
{
    // Leaving the event loop would return into whatever handler is letting
    // events run, so the process ends here. The system takes back the window
    // and the memory; only buffered output is worth saving.
    std::fflush(nullptr);
    std::_Exit(EXIT_SUCCESS);
}

} // namespace platform
