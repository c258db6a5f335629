// Replays a fuzz target's corpus (files, or folders of files) through its entry point, so that
// an ordinary test build runs every seed and every input once found to fail.

#include "platform/Unites.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdint>
#include <cstdio>

using namespace orv;

// Every fuzz target defines both: its initialisation runs the program's unit initialisations.
extern "C" int LLVMFuzzerInitialize(int* AArgc, char*** AArgv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ATaille);

namespace {
int Rejouer(const QString& AChemin)
{
    QFileInfo info(AChemin);
    if (info.isDir()) {
        int nombre = 0;
        for (const QFileInfo& fichier : QDir(AChemin).entryInfoList(QDir::Files, QDir::Name))
            nombre += Rejouer(fichier.filePath());
        return nombre;
    }
    QFile fichier(AChemin);
    if (!fichier.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(AChemin));
        return -1000000;
    }
    QByteArray octets = fichier.readAll();
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(octets.constData()), size_t(octets.size()));
    return 1;
}
} // namespace

int main(int argc, char** argv)
{
    LLVMFuzzerInitialize(&argc, &argv);
    int nombre = 0;
    for (int i = 1; i < argc; ++i)
        nombre += Rejouer(QString::fromLocal8Bit(argv[i]));
    FinaliserUnites();
    std::printf("%d inputs replayed\n", nombre);
    return nombre > 0 ? 0 : 1;
}
