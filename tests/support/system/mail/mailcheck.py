#!/usr/bin/env python3
"""Reads a message of "plattwart-report bericht" with Python's email package, the standard parser, and
prints what it found as JSON for the test to compare: the decoded headers, the tree of parts, the decoded
text and HTML, the Content-IDs present and referred to, the longest encoded line, and what the mail-safe
HTML check finds.

Usage: mailcheck.py message MESSAGE [RENDER_FOLDER]   RENDER_FOLDER gets mail.html with the pictures as files
       mailcheck.py page PAGE                          the HTML check of the self-contained page
       mailcheck.py probe HTML OUT [WIDTH]             a copy of HTML (laid out WIDTH pixels wide) that, once loaded, writes into its DOM
                                                       how many of its pictures loaded ("LOADED n OF m") and
                                                       how wide it is in the window ("WIDTH n OF m")
"""
import email
import email.policy
import email.utils
import html.parser
import json
import os
import re
import sys

# Elements and attributes that mail programs drop or that would run code or fetch from outside.
FORBIDDEN_TAGS = {"script", "form", "input", "button", "select", "textarea", "svg", "iframe", "object", "embed",
                  "link", "style", "base", "frame", "frameset", "video", "audio", "canvas", "math"}
URL_ATTRIBUTES = {"src", "href", "background", "action", "poster", "srcset", "formaction", "xlink:href"}


class Lint(html.parser.HTMLParser):
    def __init__(self, allow_png_data):
        super().__init__(convert_charrefs=True)
        self.allow_png_data = allow_png_data
        self.problems = []
        self.images = []
        self.text = []

    def handle_starttag(self, tag, attrs):
        attributes = dict(attrs)
        if tag in FORBIDDEN_TAGS:
            self.problems.append("element <%s>" % tag)
        if tag == "meta" and (attributes.get("http-equiv") or "").lower() == "refresh":
            self.problems.append("meta refresh")
        for name, value in attrs:
            value = value or ""
            if name.startswith("on"):
                self.problems.append("event attribute %s" % name)
            if name == "style" and re.search(r"url\s*\(|expression\s*\(|@import", value, re.I):
                self.problems.append("style fetches: %s" % value)
            if name in URL_ATTRIBUTES:
                self.check_url(tag, name, value)
        if tag == "img":
            self.images.append(attributes)
            for needed in ("alt", "width", "height"):
                if not attributes.get(needed):
                    self.problems.append("img without %s" % needed)

    def check_url(self, tag, name, value):
        v = value.strip().lower()
        if v.startswith("cid:") and not self.allow_png_data:
            return
        if v.startswith("data:image/png;base64,") and self.allow_png_data and tag == "img":
            return
        self.problems.append("%s %s=%s" % (tag, name, value[:60]))

    def handle_data(self, data):
        self.text.append(data)


def lint(markup, allow_png_data):
    checker = Lint(allow_png_data)
    checker.feed(markup)
    checker.close()
    if re.search(r"data:", markup, re.I) and not allow_png_data:
        checker.problems.append("data: URL")
    if re.search(r"<\s*svg", markup, re.I):
        checker.problems.append("svg")
    return checker


def tree(part):
    if part.is_multipart():
        return "%s(%s)" % (part.get_content_type(), ",".join(tree(p) for p in part.iter_parts()))
    return part.get_content_type()


def check_message(path, render_folder):
    raw = open(path, "rb").read()
    message = email.message_from_bytes(raw, policy=email.policy.default)
    result = {
        "defects": [str(d) for d in message.defects],
        "from": str(message["From"]),
        "to": [email.utils.formataddr(a) for a in email.utils.getaddresses([str(message["To"])])],
        "subject": str(message["Subject"]),
        "dateParses": email.utils.parsedate_to_datetime(str(message["Date"])) is not None,
        "messageId": str(message["Message-ID"]),
        "mimeVersion": str(message["MIME-Version"]),
        "structure": tree(message),
        "longestLine": max(len(line) for line in raw.split(b"\n")),
        "headersAscii": all(b < 128 for b in raw.split(b"\n\n", 1)[0]),
        "cids": [],
        "pictures": [],
    }
    pictures = {}
    for part in message.walk():
        result["defects"] += [str(d) for d in part.defects]
        if part.is_multipart():
            continue
        kind = part.get_content_type()
        if kind == "text/plain":
            result["text"] = part.get_content()
            result["textCharset"] = part.get_content_charset()
            result["textEncoding"] = part["Content-Transfer-Encoding"]
        elif kind == "text/html":
            result["html"] = part.get_content()
        elif kind == "image/png":
            data = part.get_content()
            cid = str(part["Content-ID"]).strip("<>")
            pictures[cid] = data
            result["pictures"].append({"cid": cid, "bytes": len(data), "png": data[:8] == b"\x89PNG\r\n\x1a\n"})
    checker = lint(result.get("html", ""), allow_png_data=False)
    result["lint"] = checker.problems
    result["htmlText"] = " ".join("".join(checker.text).split())
    result["cids"] = [img.get("src", "")[4:] for img in checker.images if img.get("src", "").startswith("cid:")]
    result["alts"] = [img.get("alt", "") for img in checker.images]
    if render_folder:
        markup = result.get("html", "")
        for index, (cid, data) in enumerate(pictures.items()):
            name = "bild-%d.png" % (index + 1)
            open(os.path.join(render_folder, name), "wb").write(data)
            markup = markup.replace('src="cid:%s"' % cid, 'src="%s"' % name)
        open(os.path.join(render_folder, "mail.html"), "w", encoding="utf-8").write(markup)
    return result


def check_page(path):
    markup = open(path, encoding="utf-8").read()
    checker = lint(markup, allow_png_data=True)
    return {"lint": checker.problems, "images": len(checker.images),
            "htmlText": " ".join("".join(checker.text).split())}


# Headless Chromium's window is at least 500 pixels wide: a narrower screen is stood in for by the width of
# the page's root element, which the mail's percentages and maximum widths follow alike.
PROBE = """<script>
var probeWidth = PROBE_WIDTH;
if (probeWidth) document.documentElement.style.width = probeWidth + "px";
window.addEventListener("load", function () {
  var images = Array.prototype.slice.call(document.images);
  var loaded = images.filter(function (i) { return i.complete && i.naturalWidth > 0; }).length;
  var p = document.createElement("p");
  p.id = "probe";
  p.textContent = "LOADED " + loaded + " OF " + images.length;
  document.body.appendChild(p);
  var width = document.createElement("p");
  width.id = "width";
  width.textContent = "WIDTH " + document.body.scrollWidth + " OF " + (probeWidth || window.innerWidth);
  document.body.appendChild(width);
});
</script>
"""


def write_probe(source, target, width):
    markup = open(source, encoding="utf-8").read()
    probe = PROBE.replace("PROBE_WIDTH", str(width))
    open(target, "w", encoding="utf-8").write(markup.replace("</body>", probe + "</body>"))


def main():
    if sys.argv[1] == "probe":
        write_probe(sys.argv[2], sys.argv[3], int(sys.argv[4]) if len(sys.argv) > 4 else 0)
        return
    if sys.argv[1] == "message":
        result = check_message(sys.argv[2], sys.argv[3] if len(sys.argv) > 3 else None)
    else:
        result = check_page(sys.argv[2])
    json.dump(result, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
