#include "worker/RenderWorker.h"

// brisolt-render-worker: the process in which the program transforms documents (see
// RenderService). It is started by the program, not by hand.
int main(int argc, char* argv[])
{
    return brisolt::runRenderWorker(argc, argv);
}
