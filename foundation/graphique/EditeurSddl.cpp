/*
 * Turns SDDL text into a descriptor and back, with a dialog to change its entries in between.
 * Editer drives the path: Lire checks and splits the text, the dialog works on its own copy, and
 * Ecrire prints the result, which is compared with a print of the original. Rights written
 * differently but with the same mask print the same. In the dialog a list row is the index into
 * Entrees, and a change goes into the descriptor before it is shown. The administrator test at the
 * end stands apart.
 */
#include "foundation/graphique/EditeurSddl.h"

#include "platform/rtl/Exceptions.h"
#include "platform/text/Format.h"
#include "platform/text/MessageSysteme.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QPushButton>
#include <QVBoxLayout>

#include <grp.h>
#include <unistd.h>

namespace orv {

namespace {

struct TypeCodeDroit
{
    const char* Code;
    uint32_t Masque;
};

// Printed in this order when a mask is made of them only.
const TypeCodeDroit CodesDroits[] = {
    {"GA", 0x10000000}, {"GR", 0x80000000}, {"GW", 0x40000000}, {"GX", 0x20000000}, {"FA", 0x001F01FF},
    {"FR", 0x00120089}, {"FW", 0x00120116}, {"FX", 0x001200A0}, {"KA", 0x000F003F}, {"KR", 0x00020019},
    {"KW", 0x00020006}, {"KX", 0x00020019}, {"SD", 0x00010000}, {"RC", 0x00020000}, {"WD", 0x00040000},
    {"WO", 0x00080000}, {"CC", 0x00000001}, {"DC", 0x00000002}, {"LC", 0x00000004}, {"SW", 0x00000008},
    {"RP", 0x00000010}, {"WP", 0x00000020}, {"DT", 0x00000040}, {"LO", 0x00000080}, {"CR", 0x00000100},
};

// FA here is a flag, unlike the right FA (0x001F01FF) in CodesDroits; the two fields are checked
// against separate tables.
const char* const DrapeauxEntree[] = {"CI", "OI", "NP", "IO", "ID", "SA", "FA"};

// Being noreturn, it lets Lire go on after a check as if the check held.
[[noreturn]] void Invalide(const QString& ASddl)
{
    throw Exception(Format(EditeurSddl_RS_SddlInvalide_S(), {ASddl}));
}

// Accepts two capital ASCII letters, known alias or not, or a numeric SID. Neither form can hold
// ';' or ')', so an accepted account cannot break the entry it is printed in.
bool EstCompte(const QString& ATexte)
{
    if (ATexte.size() == 2)
        return ATexte[0].isUpper() && ATexte[1].isUpper() && ATexte[0].unicode() < 128 && ATexte[1].unicode() < 128;
    if (!ATexte.startsWith(QStringLiteral("S-1-")) || ATexte.size() > 200)
        return false;
    const QStringList parties = ATexte.mid(4).split(u'-');
    for (const QString& p : parties) {
        bool ok = false;
        p.toULongLong(&ok);
        if (!ok || p.isEmpty())
            return false;
    }
    return true;
}

// An empty text reads as no rights. On false, ADroits may hold part of the mask and must not be
// used.
bool LireDroits(const QString& ATexte, uint32_t& ADroits)
{
    ADroits = 0;
    if (ATexte.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive)) {
        bool ok = false;
        const qulonglong v = ATexte.mid(2).toULongLong(&ok, 16);
        if (!ok || v > 0xFFFFFFFFull)
            return false;
        ADroits = uint32_t(v);
        return true;
    }
    if (ATexte.size() % 2 != 0)
        return false;
    for (qsizetype i = 0; i < ATexte.size(); i += 2) {
        const QString code = ATexte.mid(i, 2);
        bool trouve = false;
        for (const TypeCodeDroit& c : CodesDroits)
            if (code == QLatin1String(c.Code)) {
                // Codes add up: GRGX gives 0xA0000000, and a repeated code changes nothing.
                ADroits |= c.Masque;
                trouve = true;
                break;
            }
        if (!trouve)
            return false;
    }
    return true;
}

// Tries one code equal to the whole mask, then a sum of single-bit codes, then hexadecimal. KR and
// KX share 0x00020019, so the earlier KR is printed for both.
QString EcrireDroits(uint32_t ADroits)
{
    for (const TypeCodeDroit& c : CodesDroits)
        if (c.Masque == ADroits)
            return QLatin1String(c.Code);
    // Simple bits only; composite masks overlap and would not read back the same way.
    QString texte;
    uint32_t reste = ADroits;
    // m & (m - 1) is zero for a single bit. 0x10000003 takes GA, CC and DC, in table order, and
    // prints GACCDC.
    for (const TypeCodeDroit& c : CodesDroits)
        if ((c.Masque & (c.Masque - 1)) == 0 && (reste & c.Masque)) {
            texte += QLatin1String(c.Code);
            reste &= ~c.Masque;
        }
    // One bit without a code sends the whole mask to hexadecimal: 0x0012019F leaves 0x00100000
    // over. A mask of zero prints 0x0.
    if (reste != 0 || texte.isEmpty())
        return QStringLiteral("0x") + QString::number(ADroits, 16);
    return texte;
}

// Cuts the text in pairs and looks each up in the table: CIOI passes, an odd length fails, an
// empty text is valid.
bool DrapeauxValides(const QString& ATexte, const char* const* ACodes, size_t ANombre)
{
    if (ATexte.size() % 2 != 0)
        return false;
    for (qsizetype i = 0; i < ATexte.size(); i += 2) {
        bool trouve = false;
        for (size_t j = 0; j < ANombre; ++j)
            trouve = trouve || ATexte.mid(i, 2) == QLatin1String(ACodes[j]);
        if (!trouve)
            return false;
    }
    return true;
}

// The replacement for the modal run, shared by the whole program; while it is empty the real
// dialog runs.
TEditeurSddl::TypeExecution& Execution()
{
    static TEditeurSddl::TypeExecution e;
    return e;
}

QString& GroupeAdministrateurs()
{
    static QString g = QStringLiteral("sudo");
    return g;
}

} // namespace

// Walks the text part by part, a letter and a colon first, with i on the next unread character. A
// descriptor is returned only once the text has been read to its end.
TDescripteurSddl TDescripteurSddl::Lire(const QString& ASddl)
{
    TDescripteurSddl d;
    qsizetype i = 0;
    const qsizetype n = ASddl.size();
    // Outside text is read once, in bounded pieces: no part is longer than the text itself.
    while (i < n) {
        if (i + 1 >= n || ASddl[i + 1] != u':')
            Invalide(ASddl);
        const QChar partie = ASddl[i];
        i += 2;
        if (partie == u'O' || partie == u'G') {
            qsizetype fin = i;
            // An account ends before a part letter followed by a colon, or at the end of the text.
            // In O:BAG:SY the scan stops on G and gives BA; the S of a SID is followed by '-', so
            // it does not stop there.
            while (fin < n && !(fin + 1 < n && ASddl[fin + 1] == u':' && QStringLiteral("OGDS").contains(ASddl[fin])))
                ++fin;
            const QString compte = ASddl.mid(i, fin - i);
            if (!EstCompte(compte))
                Invalide(ASddl);
            (partie == u'O' ? d.Proprietaire : d.Groupe) = compte;
            i = fin;
        } else if (partie == u'D') {
            if (d.AvecDacl)
                Invalide(ASddl);
            d.AvecDacl = true;
            const qsizetype debutEntrees = ASddl.indexOf(u'(', i);
            // Without an entry, the rest of the text counts as flags.
            const qsizetype finDrapeaux = debutEntrees < 0 ? n : debutEntrees;
            d.DrapeauxDacl = ASddl.mid(i, finDrapeaux - i);
            static const char* const drapeauxDacl[] = {"P", "AI", "AR"};
            QString reste = d.DrapeauxDacl;
            while (!reste.isEmpty()) {
                bool trouve = false;
                for (const char* f : drapeauxDacl)
                    if (reste.startsWith(QLatin1String(f))) {
                        // Takes one flag off the front until nothing is left: PAI gives P, then
                        // AI.
                        reste = reste.mid(qsizetype(strlen(f)));
                        trouve = true;
                        break;
                    }
                if (!trouve)
                    Invalide(ASddl);
            }
            i = finDrapeaux;
            while (i < n && ASddl[i] == u'(') {
                const qsizetype fin = ASddl.indexOf(u')', i);
                if (fin < 0)
                    Invalide(ASddl);
                // A;;GX;;;WD splits into A, empty, GX, empty, empty, WD. The fourth and fifth
                // fields, which SDDL keeps for object GUIDs, must be empty.
                const QStringList champs = ASddl.mid(i + 1, fin - i - 1).split(u';');
                if (champs.size() != 6 || (champs[0] != u"A" && champs[0] != u"D") || !champs[3].isEmpty() ||
                    !champs[4].isEmpty() || !DrapeauxValides(champs[1], DrapeauxEntree, std::size(DrapeauxEntree)) ||
                    !EstCompte(champs[5]))
                    Invalide(ASddl);
                TypeEntreeAcces entree;
                entree.Refus = champs[0] == u"D";
                entree.Drapeaux = champs[1];
                if (!LireDroits(champs[2], entree.Droits))
                    Invalide(ASddl);
                entree.Compte = champs[5];
                d.Entrees.push_back(entree);
                i = fin + 1;
            }
        } else
            Invalide(ASddl); // audit lists are outside what the system writes
    }
    return d;
}

// Prints owner, group, then list, whatever order they were read in. A list without entries still
// prints D:, which keeps it apart from no list.
QString TDescripteurSddl::Ecrire() const
{
    QString texte;
    if (!Proprietaire.isEmpty())
        texte += QStringLiteral("O:") + Proprietaire;
    if (!Groupe.isEmpty())
        texte += QStringLiteral("G:") + Groupe;
    if (AvecDacl || !Entrees.empty()) {
        texte += QStringLiteral("D:") + DrapeauxDacl;
        for (const TypeEntreeAcces& e : Entrees)
            texte += u'(' + QString(e.Refus ? u'D' : u'A') + u';' + e.Drapeaux + u';' + EcrireDroits(e.Droits) +
                     QStringLiteral(";;;") + e.Compte + u')';
    }
    return texte;
}

// Copies the descriptor and the rights, so a cancelled dialog leaves the caller's data alone. The
// widgets belong to the dialog, which deletes them.
TDialogueSddl::TDialogueSddl(QWidget* AParent, const QString& ANomObjet, const TypeDroitsEditablesSddl& ADroits,
                             const TDescripteurSddl& ADescripteur)
    : QDialog(AParent), FDescripteur(ADescripteur), FDroits(ADroits)
{
    setWindowTitle(Format(EditeurSddl_RS_Titre_S(), {ANomObjet}));
    auto* disposition = new QVBoxLayout(this);
    FListe = new QListWidget(this);
    disposition->addWidget(FListe);
    auto* boutons = new QHBoxLayout();
    auto* ajouter = new QPushButton(EditeurSddl_RS_Ajouter(), this);
    auto* supprimer = new QPushButton(EditeurSddl_RS_Supprimer(), this);
    boutons->addWidget(ajouter);
    boutons->addWidget(supprimer);
    disposition->addLayout(boutons);
    FRefus = new QCheckBox(EditeurSddl_RS_Refuser(), this);
    disposition->addWidget(FRefus);
    for (size_t i = 0; i < FDroits.size(); ++i) {
        auto* c = new QCheckBox(FDroits[i].pszName, this);
        disposition->addWidget(c);
        FCases.push_back(c);
        // setChecked in Afficher also emits toggled; FAffichage keeps that from being taken as a
        // user's change.
        connect(c, &QCheckBox::toggled, this, [this, i](bool ACoche) {
            if (!FAffichage)
                CocherDroit(int(i), ACoche);
        });
    }
    auto* fin = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    disposition->addWidget(fin);
    connect(fin, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(fin, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(FListe, &QListWidget::currentRowChanged, this, [this](int) { Afficher(); });
    connect(FRefus, &QCheckBox::toggled, this, [this](bool ARefus) {
        if (!FAffichage)
            SetRefus(ARefus);
    });
    connect(ajouter, &QPushButton::clicked, this, [this] {
        bool ok = false;
        const QString compte = QInputDialog::getText(this, windowTitle(), EditeurSddl_RS_NouveauCompte(),
                                                     QLineEdit::Normal, QString(), &ok);
        if (ok)
            AjouterCompte(compte.trimmed());
    });
    connect(supprimer, &QPushButton::clicked, this, [this] { SupprimerEntree(); });
    MettreAJourListe();
    if (!FDescripteur.Entrees.empty())
        SelectionnerEntree(0);
    else
        Afficher();
}

// Rebuilds the rows from the entries, so that both keep the same indexes after an entry is added
// or removed.
void TDialogueSddl::MettreAJourListe()
{
    const int courante = FListe->currentRow();
    FAffichage = true;
    FListe->clear();
    for (const TypeEntreeAcces& e : FDescripteur.Entrees)
        FListe->addItem(e.Compte + (e.Refus ? QStringLiteral(" (") + EditeurSddl_RS_Refuser() + u')' : QString()));
    // Keeps the row, or takes the new last one: removing the last of three gives min(2, 1) = 1. An
    // empty list gives -1, no selection.
    FListe->setCurrentRow(std::min(courante, FListe->count() - 1));
    FAffichage = false;
    Afficher();
}

// Sets the boxes from the selected entry; without one they are unchecked and disabled.
void TDialogueSddl::Afficher()
{
    const int ligne = FListe->currentRow();
    const bool valide = ligne >= 0 && ligne < NombreEntrees();
    FAffichage = true;
    FRefus->setEnabled(valide);
    FRefus->setChecked(valide && FDescripteur.Entrees[size_t(ligne)].Refus);
    for (size_t i = 0; i < FCases.size(); ++i) {
        FCases[i]->setEnabled(valide);
        // The entry must hold the right's full mask; some of its bits are not enough.
        FCases[i]->setChecked(valide &&
                              (FDescripteur.Entrees[size_t(ligne)].Droits & FDroits[i].mask) == FDroits[i].mask);
    }
    FAffichage = false;
}

void TDialogueSddl::SelectionnerEntree(int AIndex)
{
    FListe->setCurrentRow(AIndex);
    // setCurrentRow signals only a change of row, so selecting the same row again needs this call.
    Afficher();
}

bool TDialogueSddl::AjouterCompte(const QString& ACompte)
{
    if (!EstCompte(ACompte))
        return false;
    TypeEntreeAcces e;
    e.Compte = ACompte;
    // Stays set if the entry is removed later, which then leaves an empty list, not a missing one.
    FDescripteur.AvecDacl = true;
    FDescripteur.Entrees.push_back(e);
    MettreAJourListe();
    SelectionnerEntree(NombreEntrees() - 1);
    return true;
}

void TDialogueSddl::SupprimerEntree()
{
    const int ligne = FListe->currentRow();
    if (ligne < 0 || ligne >= NombreEntrees())
        return;
    FDescripteur.Entrees.erase(FDescripteur.Entrees.begin() + ligne);
    MettreAJourListe();
}

// Offered masks may overlap, so one box can change others, hence the new display. With 0x00120089
// and 0x00120116 both granted, the entry holds 0x0012019F; unchecking the first leaves 0x00000116,
// and the second box goes off too.
void TDialogueSddl::CocherDroit(int AIndexDroit, bool ACoche)
{
    const int ligne = FListe->currentRow();
    if (ligne < 0 || ligne >= NombreEntrees() || AIndexDroit < 0 || AIndexDroit >= int(FDroits.size()))
        return;
    uint32_t& droits = FDescripteur.Entrees[size_t(ligne)].Droits;
    droits = ACoche ? droits | FDroits[size_t(AIndexDroit)].mask : droits & ~FDroits[size_t(AIndexDroit)].mask;
    Afficher();
}

void TDialogueSddl::SetRefus(bool ARefus)
{
    const int ligne = FListe->currentRow();
    if (ligne < 0 || ligne >= NombreEntrees())
        return;
    FDescripteur.Entrees[size_t(ligne)].Refus = ARefus;
    // The row's text carries the refusal, so refreshing the boxes would not be enough.
    MettreAJourListe();
}

bool TEditeurSddl::Editer(QWidget* AParent, const QString& ANomObjet, const TypeDroitsEditablesSddl& ADroits,
                          QString& ASddl)
{
    const TDescripteurSddl descripteur = TDescripteurSddl::Lire(ASddl);
    TDialogueSddl dialogue(AParent, ANomObjet, ADroits, descripteur);
    // Both ways leave the edited descriptor in the dialog, which is read below.
    const bool accepte = Execution() ? Execution()(dialogue) : dialogue.exec() == QDialog::Accepted;
    if (!accepte)
        return false;
    const QString texte = dialogue.Descripteur().Ecrire();
    // A text read and printed back unchanged is no change, even when written another way.
    if (texte == descripteur.Ecrire())
        return false;
    ASddl = texte;
    return true;
}

void TEditeurSddl::DefinirExecution(TypeExecution AExecution)
{
    Execution() = std::move(AExecution);
}

void DefinirGroupeAdministrateurs(const QString& ANom)
{
    GroupeAdministrateurs() = ANom;
}

// Judges the running process by its effective user, its effective group, then its supplementary
// groups.
bool EstMembreAdministrateurs()
{
    if (::geteuid() == 0)
        return true;
    const QByteArray nom = GroupeAdministrateurs().toLocal8Bit();
    struct group entree
    {};
    struct group* trouve = nullptr;
    std::vector<char> tampon(16384);
    if (::getgrnam_r(nom.constData(), &entree, tampon.data(), tampon.size(), &trouve) != 0 || !trouve)
        return false; // no such group: nobody is a member
    const gid_t groupe = trouve->gr_gid;
    // getgroups may leave out the effective group, so it is tested apart.
    if (::getegid() == groupe)
        return true;
    const int nombre = ::getgroups(0, nullptr);
    if (nombre < 0)
        throw Exception(SysErrorMessage(errno));
    // One more than the count gives the vector storage even with no groups; lus bounds the search.
    std::vector<gid_t> groupes(size_t(nombre) + 1);
    const int lus = ::getgroups(nombre, groupes.data());
    if (lus < 0)
        throw Exception(SysErrorMessage(errno));
    return std::find(groupes.begin(), groupes.begin() + lus, groupe) != groupes.begin() + lus;
}

} // namespace orv
