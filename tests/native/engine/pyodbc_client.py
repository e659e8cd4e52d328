"""The engine as Python's pyodbc uses it, with pyodbc's default settings.

Run by ctest with the library file as the only argument; exits 77 (skipped) when pyodbc is not
installed.
"""
import datetime
import decimal
import sys
import threading

try:
    import pyodbc
except ImportError:
    sys.exit(77)

CONNECTION = "DRIVER={Microsoft Access Driver (*.mdb)};DBQ=" + sys.argv[1]
failures = []


def check(what, got, expected):
    if got != expected:
        failures.append(f"{what}: got {got!r}, expected {expected!r}")


def rows(cur, sql, *params):
    return [tuple(r) for r in cur.execute(sql, *params).fetchall()]


cnxn = pyodbc.connect(CONNECTION)  # autocommit off: pyodbc's default
cur = cnxn.cursor()

# Accented literals arrive as Windows-1252 text and read back as written.
cur.execute("INSERT INTO phrase (category, code, content) VALUES ('Café', 'ça', 'Ça coûte 5 €')")
cnxn.commit()
check("literal round trip", rows(cur, "SELECT category, content FROM phrase WHERE code = 'ÇA'"),
      [("Café", "Ça coûte 5 €")])
check("stored bytes", rows(cur, "SELECT hex(content) FROM phrase"),
      [("C76120636FFB746520352080",)])
try:
    cur.execute("UPDATE phrase SET content = '日本'")
    failures.append("text Windows-1252 cannot hold was accepted")
except pyodbc.Error as e:
    check("unrepresentable text", e.args[0], "22018")
cnxn.rollback()

# fast_executemany: every row is stored.
cur.fast_executemany = True
cur.executemany("INSERT INTO phrase (category, code, content) VALUES (?, ?, ?)",
                [("bulk", "k1", "one"), ("bulk", "k2", "två"), ("bulk", "k3", "three")])
cnxn.commit()
check("fast_executemany", rows(cur, "SELECT code, content FROM phrase WHERE category = 'BULK' "
                                    "ORDER BY code"),
      [("k1", "one"), ("k2", "två"), ("k3", "three")])
cur.fast_executemany = False

# Rollback undoes, LIKE keeps accents apart, big numbers arrive whole.
cur.execute("DELETE FROM phrase")
cnxn.rollback()
check("rollback", rows(cur, "SELECT COUNT(*) FROM phrase"), [(4,)])
check("like", rows(cur, "SELECT code FROM phrase WHERE category LIKE 'CAFÉ'"), [("ça",)])
check("like accent", rows(cur, "SELECT code FROM phrase WHERE category LIKE 'cafè'"), [])
check("bigint", rows(cur, "SELECT 2147483648, SUM(PhraseID) * 1000000000 FROM phrase"),
      [(2147483648, 10000000000)])

# A query timeout stops an endless statement.
cnxn.timeout = 1  # applies to cursors made from now on
try:
    cnxn.cursor().execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
                "SELECT COUNT(*) FROM n")
    failures.append("endless query returned")
except pyodbc.Error as e:
    check("timeout", e.args[0], "HYT00")
cnxn.timeout = 0
cnxn.close()


# Access SQL as a new user writes it, with pyodbc's defaults.
cnxn = pyodbc.connect(CONNECTION)
cur = cnxn.cursor()
cur.execute("INSERT INTO phrase (category, code, content) VALUES ('Greetings', 'hello', 'Hi.')")
# + and & join text; text that is not a number is never added as one.
check("update with +", cur.execute("UPDATE phrase SET content = content + ' Bye.' "
                                   "WHERE code = 'hello'").rowcount, 1)
check("text joined", rows(cur, "SELECT content, category + ': ' + code, category & ': ' & code "
                               "FROM phrase WHERE code = 'hello'"),
      [("Hi. Bye.", "Greetings: hello", "Greetings: hello")])
try:
    cur.execute("UPDATE phrase SET content = content + 1 WHERE code = 'hello'")
    failures.append("text + number was written")
except pyodbc.Error as e:
    check("text + number", e.args[0], "22018")
# Bytes for a text field are its characters.
cur.execute("INSERT INTO phrase (category, code, content) VALUES (?, ?, ?)",
            b"Bytes", b"b1", "x".encode())
check("bytes as text", rows(cur, "SELECT category, content FROM phrase WHERE category = 'bytes'"),
      [("Bytes", "x")])

# Every Access type as declared: each value reads back as written, as its Python type.
types = [
    ("id COUNTER", None, None),
    ("memo LONGCHAR", "y" * 20000, str),
    ("picture LONGBINARY", bytes(range(256)) * 40, bytes),
    ("flag BIT", True, bool),
    ("price MONEY", decimal.Decimal("123456789012345.6789"), decimal.Decimal),
    ("amount DECIMAL(19,4)", decimal.Decimal("-123456789012345.6789"), decimal.Decimal),
    ("ratio DOUBLE", 0.1, float),
    ("small SHORT", -32768, int),
    ("tiny BYTE", 255, int),
    ("stamp DATETIME", datetime.datetime(2027, 1, 31, 22, 30, 15), datetime.datetime),
    ("ident GUID", "DE2AC9C6-8676-4B0B-B8A6-217A8580CBEE", str),
]
cur.execute("CREATE TABLE kinds (" + ", ".join(t[0] for t in types) + ")")
# Described as declared before any row exists.
described = [(d[0], d[1]) for d in cur.execute("SELECT * FROM kinds").description]
# (pyodbc's type code for bytes is bytearray.)
check("described", described,
      [(t[0].split()[0], {None: int, bytes: bytearray}.get(t[2], t[2])) for t in types])
values = [t[1] for t in types[1:]]
cur.execute("INSERT INTO kinds (" + ", ".join(t[0].split()[0] for t in types[1:]) +
            ") VALUES (" + ", ".join("?" * len(values)) + ")", *values)
got = cur.execute("SELECT * FROM kinds").fetchone()
check("counter", got[0], 1)
for (definition, value, kind), read in zip(types[1:], got[1:]):
    check(definition, (type(read), read), (kind, value))
cur.execute("INSERT INTO kinds (flag) VALUES (?)", None)
check("a Yes/No field is never Null", rows(cur, "SELECT id, flag FROM kinds WHERE id = 2"),
      [(2, False)])
try:
    cur.executemany("INSERT INTO kinds (small) VALUES (?)", [(1,), ("many",), (3,)])
    failures.append("text was stored in a number field")
except pyodbc.Error as e:
    check("text into a number field", e.args[0], "22018")

# Dates as dates: the program's history table, date parameters, Access and ODBC literals.
cur.execute("CREATE TABLE phrase_history (HistoryID COUNTER CONSTRAINT phrase_history_key "
            "PRIMARY KEY, change_no INTEGER NOT NULL, PhraseID INTEGER, category TEXT(255), "
            "code TEXT(255), content MEMO, happened_at DATETIME, what_happened TEXT(32))")
cur.execute("INSERT INTO phrase_history (change_no, happened_at) VALUES (1, ?)",
            datetime.datetime(2026, 12, 31, 23, 59, 59))
cur.execute("INSERT INTO phrase_history (change_no, happened_at) VALUES (2, ?)",
            datetime.date(2027, 1, 1))
check("happened_at is a date",
      cur.execute("SELECT happened_at FROM phrase_history").description[0][1], datetime.datetime)
check("date literals",
      rows(cur, "SELECT change_no FROM phrase_history WHERE happened_at >= #2027-01-01# AND "
                "happened_at < {ts '2027-01-02 00:00:00'}"), [(2,)])
check("date functions", rows(cur, "SELECT DateDiff('d', #12/31/2026#, happened_at), "
                                  "DateAdd('m', 1, happened_at) FROM phrase_history "
                                  "WHERE change_no = 2"),
      [(1, datetime.datetime(2027, 2, 1))])
cnxn.commit()
cnxn.close()


# Threads, each with its own connection.
def worker(errors):
    try:
        for _ in range(30):
            c = pyodbc.connect(CONNECTION, autocommit=True)
            for _ in range(3):
                c.cursor().execute("SELECT COUNT(*) FROM phrase").fetchone()
            c.close()
    except pyodbc.Error as e:  # pragma: no cover - reported below
        errors.append(str(e))


thread_errors = []
threads = [threading.Thread(target=worker, args=(thread_errors,)) for _ in range(4)]
for t in threads:
    t.start()
for t in threads:
    t.join()
check("threads", thread_errors, [])

for f in failures:
    print("FAILED:", f)
sys.exit(1 if failures else 0)
