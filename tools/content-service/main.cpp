// zirko-content-service --port P --data DIR [--generate] [--face-size N] [--faces DIR]
// Serves the local content service on 127.0.0.1 until interrupted.
#include <CLI/CLI.hpp>

#include <csignal>
#include <cstdio>
#include <string>

#include "content-service/ContentService.h"

int main(int argc, char** argv) {
    CLI::App app{"Local content service for demos and integration tests (127.0.0.1 only)"};
    int port = 8800;
    std::string data;
    bool generate = false;
    int faceSize = 1024;
    std::string faces;
    int pairingSeconds = 600;
    app.add_option("--port", port, "port on 127.0.0.1 (0: any free port)")->check(CLI::Range(0, 65535));
    app.add_option("--data", data, "data folder: experiences, showcase list and files")->required();
    app.add_flag("--generate", generate, "write the demo catalogue into the data folder first");
    app.add_option("--face-size", faceSize, "edge of generated faces in pixels")->check(CLI::Range(16, 8192));
    app.add_option("--faces", faces, "with --generate: take the faces, picture and plan rendered into this folder")
        ->check(CLI::ExistingDirectory);
    app.add_option("--pairing-seconds", pairingSeconds, "how long a pairing code stays valid")->check(CLI::Range(1, 86400));
    // On bad options or --help this macro returns from main, so nothing below runs and no service
    // is built.
    CLI11_PARSE(app, argc, argv);

    // Block the stop signals before any thread starts, then wait for one here.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Threads inherit the mask of the thread that creates them, so this has to come before the
    // service is built. Without it a signal could end the process by its default action, and Stop
    // would not run.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    contentservice::Options options;
    options.dataDir = data;
    options.generate = generate;
    options.faceSize = faceSize;
    // Without --faces, facesDir keeps the default it has in Options.
    if (!faces.empty()) options.facesDir = faces;
    options.pairingCodeSeconds = pairingSeconds;
    contentservice::ContentService service(options);
    if (!service.Start(port)) {
        std::fprintf(stderr, "zirko-content-service: %s\n", service.error().c_str());
        return 1;
    }
    std::printf("zirko-content-service: listening on %s\n", service.BaseUrl().c_str());
    // stdout is fully buffered when it goes to a pipe, so a script waiting for this line might
    // otherwise not see it while the service runs.
    std::fflush(stdout);

    int signal = 0;
    // A blocked signal stays pending, so one that came during Start is picked up here at once.
    sigwait(&stopSignals, &signal);
    service.Stop();
    return 0;
}
