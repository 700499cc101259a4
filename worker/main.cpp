#include "preview/RenderWorker.h"
#include "validation/ValidationInWorker.h"

// brisolt-render-worker: the process in which the program transforms documents and checks
// received ones (see RenderService). It is started by the program, not by hand.
int main(int argc, char* argv[])
{
    return brisolt::runRenderWorker(argc, argv, &brisolt::validation::runValidationJob);
}
