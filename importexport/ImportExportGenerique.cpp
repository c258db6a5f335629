/*
 * Runs the tree of import and export fields: lookup by name, ownership of sub-fields, and the
 * checks that tell whether enough values are present. The checks turn on one distinction: in a
 * composite with a mandatory direct child the mandatory children count, while in one without, the
 * children are alternatives and one that is filled can be enough. Failures go to the caller's
 * handler, which may be empty. Beside the tree, the conversion settings are one shared snapshot
 * built from locales and replaced whole under a mutex.
 */
#include "importexport/ImportExportGenerique.h"

#include "importexport/StreamReader.h"

#include "platform/text/Format.h"
#include "platform/text/FormatLocale.h"

#include <algorithm>
#include <mutex>

namespace orv {

void TChampImport::SetFromCellule(const TCelluleTexte& ACellule, TOptionsFormatImportExport* AFormat,
                                  bool AAutoCorrection)
{
    SetFrom(ACellule.Valeur(), AFormat, AAutoCorrection);
}

void TChampImport::RemplacerValeurRefusee(const QString&, const QString&) {}

// By default a format has no options to keep and leaves the property tree untouched.
void TOptionsFormatImportExport::LireOptions(TProprietes&) {}
void TOptionsFormatImportExport::EcrireOptions(TProprietes&) {}

EChampExportVide::EChampExportVide(const QString& AChampSource)
    : EExceptionImportExport(Format(ImportExportGenerique_RS_ChampExportVide(), {AChampSource})),
      FChampSource(AChampSource)
{}

namespace {

// Guards the shared pointer, not the settings behind it: those are const once published, so a
// reader holds the lock just long enough to copy the pointer. ReglagesChamps hands out a bare
// reference, hence its callers take this lock first.
std::mutex GVerrouReglages;
std::shared_ptr<const TFormatSettings>& ReglagesChamps()
{
    // Until the library's start: the program's own settings.
    static std::shared_ptr<const TFormatSettings> reglages = std::make_shared<TFormatSettings>(FormatSettings());
    return reglages;
}

} // namespace

void TChampImportExport::SetLocaleMode(const QLocale& ALocale)
{
    SetLocaleMode(ALocale, ALocale);
}

void TChampImportExport::SetLocaleMode(const QLocale& ALocale, const QLocale& ALocaleNombres)
{
    TFormatSettings r = FormatSettingsDeLocale(ALocale);
    const TFormatSettings nombres = FormatSettingsDeLocale(ALocaleNombres);
    r.DecimalSeparator = nombres.DecimalSeparator;
    r.ThousandSeparator = nombres.ThousandSeparator;
    // Built before the lock is taken, to keep the locale work out of it. A conversion holding the
    // former settings goes on with them, since its shared_ptr keeps them alive.
    auto reglages = std::make_shared<const TFormatSettings>(std::move(r));
    std::lock_guard verrou(GVerrouReglages);
    ReglagesChamps() = std::move(reglages);
}

std::shared_ptr<const TFormatSettings> TChampImportExport::ReglagesConversion()
{
    std::lock_guard verrou(GVerrouReglages);
    return ReglagesChamps();
}

namespace {

// The locale the first of the three variables set names, as the C library chooses a category's.
QLocale LocaleDeLEnvironnement(const char* ACategorie)
{
    QString nom;
    for (const char* variable : {"LC_ALL", ACategorie, "LANG"}) {
        // A variable set to nothing counts as unset. With LC_ALL empty and LC_TIME=en_GB.UTF-8,
        // the search stops at LC_TIME and LANG is not read.
        nom = qEnvironmentVariable(variable);
        if (!nom.isEmpty())
            break;
    }
    // Drops the encoding and the modifier: en_GB.UTF-8 gives en_GB. C.UTF-8 becomes C and so takes
    // the French default.
    const QString langue = nom.section(u'.', 0, 0).section(u'@', 0, 0);
    if (langue.isEmpty() || langue == u"C" || langue == u"POSIX")
        return QLocale(QLocale::French, QLocale::France);
    const QLocale locale(langue);
    // QLocale turns a name it does not know into the C locale, so an unknown language ends on the
    // French default too.
    return locale.language() == QLocale::C ? QLocale(QLocale::French, QLocale::France) : locale;
}

} // namespace

QLocale LocaleUtilisateurParDefaut()
{
    return LocaleDeLEnvironnement("LC_TIME");
}

QLocale LocaleNombresUtilisateurParDefaut()
{
    return LocaleDeLEnvironnement("LC_NUMERIC");
}

void AppliquerReglagesUtilisateur()
{
    TChampImportExport::SetLocaleMode(LocaleUtilisateurParDefaut(), LocaleNombresUtilisateurParDefaut());
}

bool MemeNomChamp(const QString& A, const QString& B)
{
    return A.compare(B, Qt::CaseInsensitive) == 0;
}

QStringList DecouperNomsChamps(const QString& ASousNoms)
{
    QStringList noms;
    QString courant;
    bool enCours = false;
    for (qsizetype i = 0; i < ASousNoms.size(); ++i) {
        const QChar c = ASousNoms[i];
        // A quote opens a group at the start of a name; inside a name already begun it is an
        // ordinary character. Grouped text keeps its separators: "a~b"~c gives a~b and c. A
        // doubled quote stands for one, and an unclosed group runs to the end of the text.
        if (c == u'"' && !enCours) {
            ++i;
            while (i < ASousNoms.size()) {
                if (ASousNoms[i] == u'"') {
                    if (i + 1 < ASousNoms.size() && ASousNoms[i + 1] == u'"') {
                        courant += u'"';
                        i += 2;
                        continue;
                    }
                    break;
                }
                courant += ASousNoms[i++];
            }
            enCours = true;
        } else if (c == u'~' || c.unicode() <= 32) {
            // A tilde closes a name even when nothing came before it: A~~B gives A, an empty name
            // and B. Runs of blanks add nothing, and neither does a final tilde.
            if (enCours || c == u'~')
                noms << courant;
            courant.clear();
            enCours = false;
        } else {
            courant += c;
            enCours = true;
        }
    }
    if (enCours)
        noms << courant;
    return noms;
}

TChampImportExport::TChampImportExport(const QString& ANom, bool AEstObligatoire)
    : FNom(ANom), FEstObligatoire(AEstObligatoire)
{}

TChampImportExport::TChampImportExport(const QString& ANom, bool AEstObligatoire,
                                       const TListeChampsImportExport& ASousChamps)
    : FNom(ANom), FEstObligatoire(AEstObligatoire), FSousChamps(ASousChamps)
{
    // The sub-fields must be non-null and come from new, as the destructor deletes them. The link
    // set here is what GetPath and the checks climb by.
    for (auto* f : FSousChamps)
        f->FPereComposite = this;
}

TChampImportExport::~TChampImportExport()
{
    DeleteTousLesSousChamps();
}

void TChampImportExport::Initialiser(TOptionsFormatImportExport* AFormat)
{
    for (auto* f : FSousChamps)
        f->Initialiser(AFormat);
}

void TChampImportExport::InitialiserValeur()
{
    for (auto* f : FSousChamps)
        f->InitialiserValeur();
}

// Root first: Ville under Adresse gives Adresse~Ville. GetSousChamp starts from the children, so
// it does not expect the root's own name.
QString TChampImportExport::GetPath() const
{
    return FPereComposite ? FPereComposite->GetPath() + u'~' + FNom : FNom;
}

// Counts leaves, nothing for the composites themselves: two leaves beside a composite of three
// give 5.
int TChampImportExport::GetNbChamps() const
{
    if (!EstComposite())
        return 1;
    int n = 0;
    for (auto* f : FSousChamps)
        n += f->GetNbChamps();
    return n;
}

bool TChampImportExport::AUnFilsDirectObligatoire() const
{
    return std::any_of(FSousChamps.begin(), FSousChamps.end(), [](auto* f) { return f->FEstObligatoire; });
}

// Goes down one level per name and returns nullptr at the first one not found. A text without
// names returns this field.
TChampImportExport* TChampImportExport::GetSousChamp(const QString& ASousNoms)
{
    TChampImportExport* champ = this;
    for (const QString& nom : DecouperNomsChamps(ASousNoms)) {
        auto it = std::find_if(champ->FSousChamps.begin(), champ->FSousChamps.end(),
                               [&](auto* f) { return MemeNomChamp(f->FNom, nom); });
        if (it == champ->FSousChamps.end())
            return nullptr;
        champ = *it;
    }
    return champ;
}

// A field that already has a parent is not moved: its parent is attached instead, climbing to the
// first one without a parent. Adding leaf x of P attaches P whole; adding its leaf y next finds P
// by name and stops.
void TChampImportExport::AddSousChamp(TChampImportExport* ASousChamp)
{
    if (!ASousChamp)
        return;
    if (!ASousChamp->FPereComposite) {
        FSousChamps.push_back(ASousChamp);
        ASousChamp->FPereComposite = this;
        return;
    }
    TChampImportExport* pere = ASousChamp->FPereComposite;
    for (auto* f : FSousChamps)
        if (f->FNom == pere->FNom)
            return;
    AddSousChamp(pere);
}

void TChampImportExport::DeleteTousLesSousChamps()
{
    // Emptied before the deletes, so that a sub-field's destructor cannot reach a deleted sibling
    // through this list.
    auto liste = std::move(FSousChamps);
    FSousChamps.clear();
    for (auto* f : liste)
        delete f;
}

// Gives the sub-fields up without deleting them: the caller must hold their pointers and see to
// their deletion.
void TChampImportExport::DetacherSousChamp()
{
    for (auto* f : FSousChamps)
        f->FPereComposite = nullptr;
    FSousChamps.clear();
}

bool TChampImportExport::VerifierExigence(TChampImportExport* F, const std::function<bool(TChampImportExport*)>& T,
                                          const TypeHandlerImportExport& H)
{
    if (!F->EstComposite()) {
        if (!F->FEstObligatoire || T(F))
            return true;
        if (H)
            H(CVIE_ValeurObligatoire, F, nullptr, 0, {});
        return false;
    }
    const bool filsObligatoire = F->AUnFilsDirectObligatoire();
    // An optional composite passes unread, unless its parent has no mandatory child: it is then
    // one of the alternatives and must show whether it counts.
    if (!F->FEstObligatoire && (!F->FPereComposite || F->FPereComposite->AUnFilsDirectObligatoire()))
        return true;
    if (filsObligatoire) {
        bool ok = true;
        // The recursion gets no handler, so a report names the direct child that fails, not the
        // leaves below it. The loop goes on after a failure to report the others.
        for (auto* s : F->FSousChamps)
            if (!VerifierExigence(s, T, nullptr)) {
                if (H)
                    H(CVIE_ValeurObligatoire, s, nullptr, 0, {});
                ok = false;
            }
        return ok;
    }
    for (auto* s : F->FSousChamps) {
        // A leaf is tested directly: it is optional here, and the recursion would pass it without
        // a value.
        const bool compte = s->EstComposite() ? VerifierExigence(s, T, nullptr) : T(s);
        if (compte)
            return true;
    }
    if (H)
        H(CVIE_ValeurObligatoire, F, nullptr, 0, {});
    return false;
}

bool TChampImportExport::ObligationsValeursValidees(const TypeHandlerImportExport& AHandlerErreur)
{
    return VerifierExigence(
        this, [](TChampImportExport* f) { return f->ValeurEstRenseignee(); }, AHandlerErreur);
}

bool TChampImportExport::CollecterManquants(QStringList& L)
{
    if (EstComposite()) {
        if (AUnFilsDirectObligatoire()) {
            bool ok = true;
            // Goes on after a failure, so that L receives the paths from the other mandatory
            // children too.
            for (auto* s : FSousChamps)
                if (s->FEstObligatoire && !s->CollecterManquants(L))
                    ok = false;
            return ok;
        }
        if (FEstObligatoire) {
            // One alternative that passes is enough. Paths added by those tried before it stay in
            // L, so the result, not the list, tells whether something is lacking.
            for (auto* s : FSousChamps)
                if (s->CollecterManquants(L))
                    return true;
            return false;
        }
        return true;
    }
    // An optional leaf among alternatives must still answer for its value, or the loop above would
    // accept an empty one.
    if (FEstObligatoire || (FPereComposite && !FPereComposite->AUnFilsDirectObligatoire())) {
        if (ValeurEstRenseignee())
            return true;
        L << GetPath();
        return false;
    }
    return true;
}

bool TChampImportExport::VerificationDependances(const TypeHandlerImportExport& H, int32_t R)
{
    if (EstComposite() || !FPereComposite)
        return true;
    QStringList L;
    TChampImportExport* P = FPereComposite;
    bool resultat = true;
    if (P->FEstObligatoire && !P->AUnFilsDirectObligatoire()) {
        // Any child may supply the value the parent needs; this field's own value spares the walk
        // through the others.
        resultat = ValeurEstRenseignee() || P->CollecterManquants(L);
        if (!resultat && H)
            H(CVIE_PartieObligatoireVide, this, nullptr, R, {});
    } else if (P->AUnFilsDirectObligatoire()) {
        if (FEstObligatoire && !ValeurEstRenseignee()) {
            // An empty mandatory field is an error here when the part around it is mandatory; an
            // optional part may lack it.
            resultat = !P->FEstObligatoire;
            if (!resultat && H)
                H(CVIE_PartieObligatoireVide, this, nullptr, R, {});
        } else if (!P->CollecterManquants(L)) {
            resultat = false;
            if (H)
                H(CVIE_ChampsComplementaires, this, nullptr, R, L);
        }
    }
    // Ends as the root of the tree: P itself when P has no parent.
    TChampImportExport* plusExterieur = P;
    for (TChampImportExport* A = P->FPereComposite; A; A = A->FPereComposite) {
        plusExterieur = A;
        resultat = A->CollecterManquants(L);
        if (!resultat && H)
            H(CVIE_ChampsComplementaires, this, nullptr, R, L);
    }
    // Comes on top of the report already sent for the failure.
    if (!resultat && plusExterieur->FEstObligatoire && H)
        H(CVIE_ValeurObligatoire, this, nullptr, R, {});
    return resultat;
}

// Leaves the caller's string as it was passed.
void TChampExport::GetAs(QString&, TOptionsFormatImportExport*) {}

// Must be called before the first GetCurrent, as the index starts at -1. A nested iterator yields
// its leaves before the index moves on: A, a composite of x and y, then C come out as A, x, y, C.
bool TIterateurSousChamps::MoveNext()
{
    if (FIterComposite) {
        if (FIterComposite->MoveNext())
            return true;
        FIterComposite.reset();
    }
    while (++FIdxCourant < int(FSousChamps.size())) {
        TChampImportExport* f = FSousChamps[size_t(FIdxCourant)];
        if (!f->EstComposite())
            return true;
        FIterComposite = std::make_unique<TIterateurSousChamps>(f->FSousChamps);
        if (FIterComposite->MoveNext())
            return true;
        FIterComposite.reset();
    }
    return false;
}

TChampImportExport* TIterateurSousChamps::GetCurrent() const
{
    if (FIterComposite)
        return FIterComposite->GetCurrent();
    if (FIdxCourant < 0 || FIdxCourant >= int(FSousChamps.size()))
        return nullptr;
    return FSousChamps[size_t(FIdxCourant)];
}

} // namespace orv
