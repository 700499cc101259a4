#include "validation/ValidationInWorker.h"
#include "worker/RenderWorker.h"

// brisolt-check-worker: the render worker that also checks received documents (schema, rules,
// signature) under the same caps. It is started by the program, not by hand; the render worker
// itself stays without the checks and their crypto libraries.
int main(int argc, char* argv[])
{
    return brisolt::runRenderWorker(argc, argv, &brisolt::validation::runValidationJob);
}
