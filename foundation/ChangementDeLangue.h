#pragma once
// Language modules: the file "Config.lng" beside the program names, per locale, the module that
// carries the texts of a language; a module may be refreshed from an HTTP folder, is installed
// as the program's resource module, and subscribers may refuse or follow the change.
//
// A module is a file of our own: the line "ORVENTA-LNG 1" then, in UTF-8, the "CHAINES" text
// (<chaine cle="KEY">TEXT</chaine> elements). A refreshed module is accepted only with a
// signature ("<module>.sig", over its bytes) made by the key configured for refreshes; the
// ".md5" the server gives only tells whether a download is needed.

#include "foundation/ObjetInterfacable.h"
#include "platform/rtl/ResourceString.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

namespace orv {

class TCustomTraceur;

ORV_RESOURCESTRING(ChangementDeLangue_RS_ConfigLngIncorrect, u"Fichier Config.lng incorrect")
// The locale of a module's texts ("1036": the program's own language); each module translates it.
ORV_RESOURCESTRING(ChangementDeLangue_RS_LocaleModuleDeRessources, u"1036")

inline constexpr const char* EnteteModuleLangue = "ORVENTA-LNG 1\n";
// A module larger than this is not a module of ours.
inline constexpr qint64 TailleMaximaleModuleLangue = qint64(16) << 20;

// A loaded module: its file and its "CHAINES" text.
struct TDonneesModuleLangue
{
    QString NomFichier;
    QString Chaines;
};
using HModuleLangue = std::shared_ptr<const TDonneesModuleLangue>;

// The installed module; nil while the program answers its own texts.
HModuleLangue ModuleDeRessourcesCourant();

struct INotifiableChangementDeLangue : IInterface
{
    static constexpr TGUID IID = "{6A839580-0498-4E00-B216-1882F1485993}"_guid;
    virtual bool AccepterChangement(const HModuleLangue& AModule) = 0;
    virtual void ChangementEffectue(const HModuleLangue& AModule) = 0;

protected:
    ~INotifiableChangementDeLangue() = default;
};

class TModuleDeRessources : public TObject
{
    ORV_CLASSE(TModuleDeRessources, TObject)
public:
    TModuleDeRessources(const QString& ANomFichier, TCustomTraceur* ATraceur);
    TModuleDeRessources(const TModuleDeRessources&) = delete;
    TModuleDeRessources& operator=(const TModuleDeRessources&) = delete;

    // Loads the file when no module is held; nil when it is no module. With
    // AAppelantProprietaire the caller takes the module and the next call loads it again.
    HModuleLangue Handle(bool AAppelantProprietaire);
    // Installs the held module as the program's resource module.
    void AttacherATousLesModules();
    // Brings the file up to date from the folder at ACheminMiseAJour; whether it is.
    // Failures of the HTTP layer go on to the caller.
    bool MettreAJour(const QString& ACheminMiseAJour);

private:
    QString FNomFichier;
    TCustomTraceur* FTraceur;
    HModuleLangue FDernierHandle;
};

class TChangementDeLangue : public TObject
{
    ORV_CLASSE(TChangementDeLangue, TObject)
public:
    TChangementDeLangue() = default;
    TChangementDeLangue(const TChangementDeLangue&) = delete;
    TChangementDeLangue& operator=(const TChangementDeLangue&) = delete;

    // ALocale: a locale name ("fr_FR"); empty: only "Defaut" and empty keys match.
    QString NomModulePourLaLocale(const QString& ALocale, bool AAvecVerifPresenceDll);
    bool MenuChangementDeLangueAutorise();
    QString CheminMiseAJour();
    bool ChargerModuleDeRessources(const QString& AFichierRessources, TCustomTraceur* ATraceur);
    bool ChargerModulePourLaLocale(const QString& ALocale, TCustomTraceur* ATraceur);
    void Abonner(INotifiableChangementDeLangue* ANotifiable);
    // Whether the list is empty afterwards.
    bool Desabonner(INotifiableChangementDeLangue* ANotifiable);

private:
    const QString& ConfigLng();
    std::vector<INotifiableChangementDeLangue*> FListeNotifiables; // not counted
    QString FCacheConfigLng;
    bool FConfigLngLu = false;
};

// The shared instance's operations.
QString NomModulePourLaLocale(const QString& ALocale, bool AAvecVerifPresenceDll);
bool MenuChangementDeLangueAutorise();
bool ChargerModuleDeRessources(const QString& AFichierRessources, TCustomTraceur* ATraceur);
bool ChargerModulePourLaLocale(const QString& ALocale, TCustomTraceur* ATraceur);
void AbonnerChangementDeLangue(INotifiableChangementDeLangue* ANotifiable);
void DesabonnerChangementDeLangue(INotifiableChangementDeLangue* ANotifiable);

// The two-letter code of a country version number; empty for an unknown one.
QString GetCodeLangue(int ANumeroVersionPays);

// Settings. The folder holding "Config.lng" and the modules (default: the program's folder).
void DefinirRepertoireModulesLangue(const QString& ARepertoire);
QString RepertoireModulesLangue();
// The public key (PEM) that signs refreshed modules; without one no refresh is accepted.
void DefinirCleMiseAJourModules(const QByteArray& AClePubliquePem);
// Forgets the installed module and the shared instance's cached "Config.lng" (tests, restart).
void OublierModuleDeRessources();

} // namespace orv
