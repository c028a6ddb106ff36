# SPDX-FileCopyrightText: 2026 the board kit authors
# SPDX-License-Identifier: MIT
"""Readers of the list's forms for the tests, each an independent program that reads a form the
way the world does and prints what it found as JSON (or fails):

  form_checks.py html FILE   parse FILE with html5lib's strict parser: any parse error fails
  form_checks.py dom FILE    the texts of an HTML document (as a browser dumped it): title,
                             headings, the navigation, each section's table rows and count
  form_checks.py zip FILE    open FILE with zipfile, test every member, tell each one
  form_checks.py zipinfo FILE  tell each member as the central directory has it, reading none
"""
import json
import sys
import zipfile

import html5lib

NS = "{http://www.w3.org/1999/xhtml}"


def text(element):
    """The text of an element as it reads, a <br> as a line break."""
    parts = [element.text or ""]
    for child in element:
        parts.append("\n" if child.tag == NS + "br" else text(child))
        parts.append(child.tail or "")
    return "".join(parts)


def dom(path):
    with open(path, "rb") as page:
        document = html5lib.parse(page.read())
    found = {
        "title": text(document.find(f".//{NS}title")),
        "h1": text(document.find(f".//{NS}h1")),
        "facts": [text(e) for e in document.iter() if e.tag in (NS + "dt", NS + "dd")],
        "nav": [[a.get("href"), text(a)] for a in document.findall(f".//{NS}nav//{NS}a")],
        "sections": [],
        "footer": text(document.find(f".//{NS}footer")).strip(),
        "elements": sorted({e.tag.replace(NS, "") for e in document.iter()}),
    }
    for section in document.iter(NS + "section"):
        rows = [[text(cell) for cell in row.findall(f"{NS}td")]
                for row in section.findall(f".//{NS}tbody/{NS}tr")]
        found["sections"].append({
            "id": section.get("id"),
            "h2": text(section.find(f"{NS}h2")),
            "rows": rows,
            "count": text(section.find(f"{NS}p")),
        })
    return found


def html(path):
    with open(path, "rb") as page:
        html5lib.HTMLParser(strict=True).parse(page.read())
    return {"valid": True}


def member(info):
    return {
        "name": info.filename,
        "date_time": list(info.date_time),
        "compress_type": info.compress_type,
        "create_system": info.create_system,
        "extract_version": info.extract_version,
        "flag_bits": info.flag_bits,
        "file_size": info.file_size,
        "compress_size": info.compress_size,
        "header_offset": info.header_offset,
        "extra": info.extra.hex(),
    }


def zip_members(path):
    with zipfile.ZipFile(path) as archive:
        return {"bad": archive.testzip(), "members": [member(i) for i in archive.infolist()]}


def zip_info(path):
    with zipfile.ZipFile(path) as archive:
        return {"members": [member(i) for i in archive.infolist()]}


if __name__ == "__main__":
    what, path = sys.argv[1], sys.argv[2]
    readers = {"html": html, "dom": dom, "zip": zip_members, "zipinfo": zip_info}
    json.dump(readers[what](path), sys.stdout, ensure_ascii=False)
