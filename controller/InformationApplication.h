#pragma once
// The maker's description of a running program (IInformationApplication): what the program is,
// and the folders it keeps its files in. Each product fills it with its own names.
//
// Folders on this system: the common application-data folder is one root shared by the desktop
// run and the service (ORVENTA_COMMON_APPDATA, else /var/lib/orventa); the user's is under the
// XDG data folder; the temporary one under TEMP, else the system's temporary folder.

#include "foundation/I_InformationApplication.h"
#include "foundation/ObjetInterfacable.h"

namespace orv {

// The kind of a program whose kind was not given.
inline constexpr uint8_t GenreApplicationInconnu = 9;

class TInformationApplication : public TObjetInterfacable, public IInformationApplication
{
    ORV_CLASSE(TInformationApplication, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IInformationApplication)
public:
    // ANom is the base name; the language code is the one of the distribution country.
    TInformationApplication(const QString& ANom, bool AMiseAJourAutorisee, const TypeVersion& AVersion);

    uint8_t GetGenreApplication() override { return FGenreApplication; }
    TypeVersion GetVersion() override { return FVersion; }
    QString GetNomLogiciel() override { return FNomLogiciel; }
    QString GetNomEdition() override { return FNomEdition; }
    QString GetNomEtAnnee() override { return FNomEtAnnee; }
    QString GetTexteVersion(int32_t ANombre, uint32_t AOptions) override;
    QString FormaterVersion(const TypeVersion& AVersion, int32_t ANombre, uint32_t AOptions) override;
    // The kind makes no difference here.
    QString FormaterVersionGenre(const TypeVersion& AVersion, int32_t ANombre, uint8_t AGenre,
                                 uint32_t AOptions) override;
    // Sums beyond the 32-bit range stop at its top.
    int32_t GetNombreAuMoinsUn(uint8_t A, int32_t B) override;
    QString GetNomBase() override { return FNomBase; }
    QString GetCodeApplication() override { return FCodeApplication; }
    QString GetAnnee() override { return FAnnee; }
    QString GetCodeLangue() override { return FCodeLangue; }
    TypeProduitTramontis GetProduit() override { return FProduit; }
    bool GetMiseAJourAutorisee() override { return FMiseAJourAutorisee; }
    // The maker's folder "Tramontis" under the location, then, by depth, the product name (1),
    // the application code (2), "TOUTES VERSIONS" (3 only) or "VERSION <major>-<minor> (<year>)"
    // (4 only). A location that is not 0, 1 or 2, or whose root cannot be had, gives the
    // program's own folder and False. A folder that cannot be created gives False; in the
    // temporary folder, which every user shares, a folder of ours that another user made, or a
    // link in its place, is refused the same way.
    bool GetRepertoire(int32_t AGenre, int32_t AProfondeur, QString& ARepertoire, const QString& ASousDossier,
                       uint32_t AOptions) override;
    QString GetRepertoireDonnees() override { return FRepertoireDonnees; }
    // Keeps the folder with a final delimiter even when it cannot be created (the failure is
    // met again, with its reason, when a file is written there).
    void SetRepertoireDonnees(const QString& ARepertoire) override;

protected:
    uint8_t FGenreApplication = GenreApplicationInconnu;
    TypeVersion FVersion;
    QString FNomLogiciel;
    QString FNomEdition;
    QString FNomEtAnnee;
    QString FAnnee;
    QString FNomBase;
    QString FCodeApplication;
    QString FCodeLangue;
    TypeProduitTramontis FProduit{};
    bool FMiseAJourAutorisee = false;
    QString FRepertoireDonnees;
};

} // namespace orv
