#pragma once
// The process-wide dictionary of translated texts: every resource string is answered in the
// language of the installed module, or with the program's own text when the module does not
// translate it. It follows language changes as a subscriber, and the program refuses to start
// without a valid module.

#include "foundation/ChangementDeLangue.h"
#include "foundation/ClasseFinalisable.h"
#include "foundation/TableTraductions.h"

#include <QString>
#include <memory>
#include <mutex>

namespace orv {

ORV_RESOURCESTRING(Traduction_RS_InstallationIncorrecte,
                   u"Installation incorrecte : impossible de charger le module de ressources.")

struct IDictionnaireTraductions : INotifiableChangementDeLangue
{
    static constexpr TGUID IID = "{78D992CA-0BA9-4117-9B85-4B7B3A511AAF}"_guid;
    // The text of the current module, empty when absent.
    virtual QString Traduire(const QString& ACle) = 0;
    // Whether the current module has the key; its text in AValeur.
    virtual bool ChercherTexte(const QString& ACle, QString& AValeur) = 0;
    virtual void Personnaliser(IPersonnalisationTraductions* APersonnalisation) = 0;
    virtual bool EstModuleValide() = 0;

protected:
    ~IDictionnaireTraductions() = default;
};

class TDictionnaireTraductions : public TObjetInterfacable, public IDictionnaireTraductions
{
    ORV_CLASSE(TDictionnaireTraductions, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IDictionnaireTraductions, INotifiableChangementDeLangue)
public:
    // Reads the installed module.
    TDictionnaireTraductions();

    bool AccepterChangement(const HModuleLangue& AModule) override;
    void ChangementEffectue(const HModuleLangue& AModule) override;
    QString Traduire(const QString& ACle) override;
    bool ChercherTexte(const QString& ACle, QString& AValeur) override;
    void Personnaliser(IPersonnalisationTraductions* APersonnalisation) override;
    bool EstModuleValide() override;

private:
    static std::unique_ptr<TTableTraductions> LireModule(const HModuleLangue& AModule);

    std::mutex FSection;
    std::unique_ptr<TTableTraductions> FTable;
    HModuleLangue FModule;
    std::unique_ptr<TTableTraductions> FTableEnAttente;
    HModuleLangue FModuleEnAttente;
};

class TSingletonDictionnaireTraductions : public TClasseFinalisable
{
public:
    static constexpr const char* NomClasse = "TSingletonDictionnaireTraductions";
    // The dictionary, made on first use on the main thread; nil from another thread before it
    // exists, and while it is being made.
    static Ref<IDictionnaireTraductions> GetDictionnaire();
    static void Finaliser();
    // Forgets the dictionary and that the class was finalised, so that a test starts afresh.
    static void RemettreAZero();
};

// What every resource string answers once the dictionary is the loader.
QString ChargerChaineRessource(const char* ANom, const QString& ADefaut);

// The check the application makes when it starts: makes the dictionary the loader of resource
// strings, then raises Traduction_RS_InstallationIncorrecte unless a valid module is
// installed. Loads the module of "Config.lng" first when none is.
void VerifierInstallationTraductions();

} // namespace orv
