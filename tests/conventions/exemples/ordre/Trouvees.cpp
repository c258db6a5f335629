// Each statement here reads one object twice in an order the compiler chooses: every one is found.
void Trouvees()
{
    auto p = Couple(r.Lire(), r.Lire());
    auto q = Couple(LireA(s), LireB(s));
    x = Lire(s) + Lire(s);
    y = flux->ReadInteger() * 10 + flux->ReadInteger();
    auto z = Couple(v.U32(), v.Texte());
    auto w = g.bounded(10) - g.bounded(5);
    const QByteArray parties = Partie(*c, a) + Partie(*c, b);
    k(std::max(r.Lire(), 3), r.Lire());
    m(ReadX(), ReadY());
}
