"""The code blocks of a document as a reader copies them, for the checks
that build and run the documents' samples."""
import re


def blocks(path, language):
    """(the heading above, the code) of every block of the language."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    found = []
    for match in re.finditer(rf"^```{language}\n(.*?)^```$", text, re.M | re.S):
        headings = re.findall(r"^#+ (.*)$", text[:match.start()], re.M)
        found.append((headings[-1] if headings else "", match.group(1)))
    return found
