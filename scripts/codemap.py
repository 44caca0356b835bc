"""CODEMAP.md as the scripts beside it read it: the rows of its libraries table."""
import pathlib

root = pathlib.Path(__file__).resolve().parent.parent
text = (root / "CODEMAP.md").read_text()


def library_rows():
    """Each row of the libraries table as its cells: folder, libraries, holds, may use."""
    table = text.split("## Libraries", 1)[1].split("\n## ", 1)[0]
    rows = []
    for line in table.splitlines():
        cells = [c.strip() for c in line.split("|")]
        if len(cells) > 3 and not cells[1].startswith(("folder", "---")):
            rows.append(cells[1:-1])
    return rows
