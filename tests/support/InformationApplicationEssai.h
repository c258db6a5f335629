/*
 * Answers the application's questions from public fields that a test may change between two calls.
 * The names and version texts come from Version, all the texts being built by FormaterVersion, and
 * GetRepertoire builds folders from Racines. The remaining answers are mostly constants.
 */
#pragma once
// A description of the running application that a test fills: its version, its data folder and
// the root of each kind of folder.

#include "foundation/I_InformationApplication.h"
#include "foundation/ObjetInterfacable.h"
#include "platform/rtl/Chemins.h"

#include <QDir>
#include <QStringList>
#include <algorithm>

namespace orv {

class TInformationApplicationEssai : public TObjetInterfacable, public IInformationApplication
{
    ORV_CLASSE(TInformationApplicationEssai, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IInformationApplication)
public:
    explicit TInformationApplicationEssai(const TypeVersion& AVersion = TypeVersion()) : Version(AVersion) {}

    uint8_t GetGenreApplication() override { return GenreApplication; }
    TypeVersion GetVersion() override { return Version; }
    QString GetNomLogiciel() override { return Version.NomApplication; }
    QString GetNomEdition() override { return Version.NomApplication; }
    QString GetNomEtAnnee() override { return Version.NomApplication; }
    QString GetTexteVersion(int32_t ANombre, uint32_t AOptions) override
    {
        return FormaterVersion(Version, ANombre, AOptions);
    }
    QString FormaterVersion(const TypeVersion& AVersion, int32_t ANombre, uint32_t AOptions) override
    {
        QString texte;
        if (!AVersion.NomApplication.isEmpty() && !(AOptions & 1))
            texte = AVersion.NomApplication + QStringLiteral(" ");
        QStringList numeros;
        for (int32_t i = 0; i < ANombre; ++i)
            numeros << QString::number(i < int32_t(AVersion.Numeros.size()) ? AVersion.Numeros[size_t(i)] : 0);
        return texte + numeros.join(u'.');
    }
    // Racines[AGenre] followed by ASousDossier; the depth and the language are not used.
    bool GetRepertoire(int32_t AGenre, int32_t, QString& ARepertoire, const QString& ASousDossier,
                       uint32_t AOptions) override
    {
        // An empty root means the folder is unknown, so each kind fails until the test fills its
        // entry; ARepertoire is then left as it was.
        if (AGenre < 0 || AGenre > 2 || Racines[AGenre].isEmpty())
            return false;
        // The inner delimiter separates root and sub-folder, the outer one ends the result.
        ARepertoire = IncludeTrailingPathDelimiter(IncludeTrailingPathDelimiter(Racines[AGenre]) + ASousDossier);
        // Here bit 0 asks for the folder to be created, parents included; one that exists already
        // counts as success. If creation fails, ARepertoire has nonetheless been set.
        if ((AOptions & 1) && !QDir().mkpath(ARepertoire))
            return false;
        return true;
    }
    QString FormaterVersionGenre(const TypeVersion& AVersion, int32_t ANombre, uint8_t, uint32_t AOptions) override
    {
        return FormaterVersion(AVersion, ANombre, AOptions);
    }
    int32_t GetNombreAuMoinsUn(uint8_t A, int32_t B) override
    {
        // Added in 64 bits because 255 + INT32_MAX would overflow an int32_t; the result stays
        // between 1 and INT32_MAX, so 0 and -5 give 1.
        return int32_t(std::clamp<int64_t>(int64_t(A) + B, 1, INT32_MAX));
    }
    QString GetNomBase() override { return Version.NomApplication; }
    QString GetCodeApplication() override { return QString(); }
    QString GetAnnee() override { return QString(); }
    QString GetCodeLangue() override { return QString(); }
    TypeProduitTramontis GetProduit() override { return TypeProduitTramontis::PTM_OV; }
    bool GetMiseAJourAutorisee() override { return false; }
    QString GetRepertoireDonnees() override { return RepertoireDonnees; }
    // Only stores the path: no folder is created and GetRepertoire does not consult it.
    void SetRepertoireDonnees(const QString& ARepertoire) override { RepertoireDonnees = ARepertoire; }

    uint8_t GenreApplication = 9;
    TypeVersion Version;
    // Indexed by the AGenre of GetRepertoire, whose 0 to 2 check must follow this size.
    QString Racines[3];
    QString RepertoireDonnees;
};

} // namespace orv
