#pragma once
// Named journals written as text files in one folder, with a size budget for the folder. The
// descendants choose the file of the moment and the layout of a line.

#include "foundation/ObjetInterfacable.h"
#include "platform/rtl/ResourceString.h"
#include "platform/text/Format.h"
#include "serialisation/FormateurTexte.h"
#include "serialisation/I_AdministrationJournal.h"

#include <memory>
#include <span>

namespace orv {

ORV_RESOURCESTRING(CustomJournal_RS_FichierInconnu_S, u"Le journal n'a pas de fichier nommé « %s »")

class TCustomJournal : public TObjetInterfacable, public IAdministrationJournal
{
    ORV_CLASSE(TCustomJournal, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IActivationJournal, IAdministrationJournal)
public:
    // Registers the journal under ANom, in place of another of that name. ACheminFichier gives
    // the folder and the extension of the files; ATailleMaxMo 0 means no budget.
    TCustomJournal(const QString& ANom, const QString& ACheminFichier, bool AActif, int32_t ATailleMaxMo,
                   bool AAdministrable);
    ~TCustomJournal() override;

    // The journal registered under ANom, or nil.
    static TCustomJournal* Trouver(const QString& ANom);

    void Tracer(const QString& ALigne);
    // On a nil journal, nothing.
    static void TracerFmt(TCustomJournal* AJournal, const QString& AFormat, std::span<const TVarRec> AArguments);
    static void TracerFmt(TCustomJournal* AJournal, const QString& AFormat, std::initializer_list<TVarRec> AArguments)
    {
        TracerFmt(AJournal, AFormat, std::span<const TVarRec>(AArguments.begin(), AArguments.size()));
    }

    virtual QString GetEntete() { return QString(); }
    // Deletes files, oldest name first, until the folder fits the budget. True when one went;
    // failures end the purge quietly.
    virtual bool PurgerFichiers();
    virtual void Ecrire(const QString& ALigne) = 0;
    void SetActif(bool AValeur) override { FActif = AValeur; }
    QString GetTypeMime() override = 0;
    QString GetNomFichierCourant() override { return FCheminFichier; }
    void SupprimerFichier(const QString& ANom) override;

    bool GetActif() override { return FActif; }
    QString GetNom() override { return FNom; }
    TypeEnsembleString ListerFichiers() override;
    QString GetCheminFichier(const QString& ANom) override;
    void SetTailleMaxMo(int32_t AValeur) override { FTailleMaxMo = AValeur; }
    bool GetAdministrable() override { return FAdministrable; }

    QString GetRepertoire() const;
    QString GetExtension() const;
    // The budget in bytes (0: none).
    uint64_t BudgetOctets() const;

    // Class operation: frees every journal still registered, then the dictionary.
    static void Finaliser();
    static constexpr const char* NomClasse = "DictionnaireJournaux";

protected:
    // For the descendants' Ecrire: the line as one value of the text formatter. Answers the
    // bytes written.
    int32_t EcrireLigne(const QString& ALigne);
    // The same into the file ANom of the journal's folder (lines kept for a while go to the
    // file they were written for).
    int32_t EcrireLigneDans(const QString& ANom, const QString& ALigne);
    IFormatter* GetFormateur();

private:
    IFormatter* GetFormateurDe(const QString& ANom);

    std::unique_ptr<TCacheFormateurFichierTexte, TLibererObjet> FCache;
    QString FNom;
    QString FCheminFichier;
    bool FActif;
    int32_t FTailleMaxMo;
    bool FAdministrable;
};

} // namespace orv
