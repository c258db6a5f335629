#pragma once
// The application parameter file (".xcfg"): one XML document whose root "ROOT" holds one
// versioned section per owner; and the saved configurations (".mxcfg") through which a later
// version of the application finds the sections an earlier one wrote.

#include "foundation/I_InformationApplication.h"
#include "foundation/ObjetInterfacable.h"
#include "platform/com/Interface.h"
#include "platform/rtl/ResourceString.h"
#include "platform/xml/DomXml.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace orv {

ORV_RESOURCESTRING(ParametresApplicatif_RS_ErreurLecture, u"Erreur Lecture Fichier XML")
ORV_RESOURCESTRING(ParametresApplicatif_RS_RootInvalide, u"root invalide")

using TypeDocumentXmlPartage = std::shared_ptr<TDocumentXml>;

struct IRecuperateurConfiguration : IInterface
{
    static constexpr TGUID IID = "{4DCE8772-2590-4388-B0B2-A5654DC7D69C}"_guid;
    virtual void Enregistrer(const TDocumentXml& ADocument) = 0;
    // Nil when there is no saved configuration of an earlier version, or none that reads.
    virtual void Charger(TypeDocumentXmlPartage& ADocument) = 0;

protected:
    ~IRecuperateurConfiguration() = default;
};

struct IPersistanceParametresApplicatif : IInterface
{
    static constexpr TGUID IID = "{82CD5F7D-0452-4735-A581-B3FB0563599B}"_guid;
    virtual bool Sauver() = 0;
    virtual void Charger() = 0;
    virtual void GetRacine(TNoeudXml& ARacine) = 0;
    // ATag is an XPath expression from the root; AModele tells a section found in the saved
    // configuration of an earlier version.
    virtual bool ChercherSection(const QString& ATag, TNoeudXml& ANoeud, int32_t& AVersion, bool& AModele) = 0;
    virtual void PreparerSection(const QString& ATag, int32_t AVersion, TNoeudXml& ANoeud, bool AReinitialiser) = 0;

protected:
    ~IPersistanceParametresApplicatif() = default;
};

Ref<IPersistanceParametresApplicatif> GetPersistanceParametresApplicatif();

// The node AChemin (an XPath expression from the root) of the settings as they stand, null when
// there are none or the node is missing. Unlike ChercherSection, it never reads the saved
// configuration of an earlier version: what the user has not set keeps the caller's defaults.
TNoeudXml NoeudParametres(IPersistanceParametresApplicatif& APersistance, const QString& AChemin);

class TRecuperateurConfiguration : public TObjetInterfacable, public IRecuperateurConfiguration
{
    ORV_CLASSE(TRecuperateurConfiguration, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IRecuperateurConfiguration)
public:
    // Moves the saved configurations left in the former folder into the models folder.
    explicit TRecuperateurConfiguration(const Ref<IInformationApplication>& AInformation);

    // Empty when the application cannot say where its shared folder is: nothing is then kept.
    virtual QString GetDossierModeles();
    virtual QString GetFichierModele();
    virtual bool ChercherModele(QString& AFichier);
    // Written readable by its owner only: the sections hold connection settings and secrets.
    void Enregistrer(const TDocumentXml& ADocument) override;
    void Charger(TypeDocumentXmlPartage& ADocument) override;

private:
    Ref<IInformationApplication> FInfoApplication;
};

class TPersistanceParametresApplicatif : public TObjetInterfacable, public IPersistanceParametresApplicatif
{
    ORV_CLASSE(TPersistanceParametresApplicatif, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IPersistanceParametresApplicatif)
public:
    // ADirectory empty: the program's name with ".xcfg"; ending with a separator: that file
    // name in that folder; otherwise the full name of the file.
    TPersistanceParametresApplicatif(const QString& ADirectory, const Ref<IRecuperateurConfiguration>& AConfiguration);
    TPersistanceParametresApplicatif(const Ref<IInformationApplication>& AInformation,
                                     const Ref<IRecuperateurConfiguration>& AConfiguration);

    // Written through a temporary file and a rename, readable by its owner only.
    bool Sauver() override;
    // A file that does not read, or whose root is not "ROOT", is renamed aside with the date
    // (never deleted) and an empty document takes its place.
    void Charger() override;
    void GetRacine(TNoeudXml& ARacine) override;
    bool ChercherSection(const QString& ATag, TNoeudXml& ANoeud, int32_t& AVersion, bool& AModele) override;
    void PreparerSection(const QString& ATag, int32_t AVersion, TNoeudXml& ANoeud, bool AReinitialiser) override;

    const QString& NomFichier() const { return FNomFichier; }
    // The name the last unreadable file was put aside under (empty when none).
    const QString& FichierEcarte() const { return FFichierEcarte; }

private:
    void Initialiser();

    Ref<IRecuperateurConfiguration> FRecuperateur;
    std::unique_ptr<TDocumentXml> FDocument;
    TypeDocumentXmlPartage FDocumentModele;
    bool FModeleCharge = false;
    QString FNomFichier;
    QString FFichierEcarte;
};

} // namespace orv
