// Reading clients' XML within limits, and ScanSettings onto a parameter block.
#include "scan_settings.h"

#include <gtest/gtest.h>

#include "fake_backend.h"
#include "xml_input.h"

namespace serve_test {
namespace {

// Follows a client's request through its stages: XML parsed within limits, ScanSettings read into
// an EsclScanRequest, and that request mapped onto the scanner's parameter block. Small string
// helpers build the XML, so a test spells out only the elements it is about. build() joins reading
// and mapping against a fake scanner; it expects the reading to succeed and hands the mapping's
// result or refusal back to the test.
std::string settings(const std::string& inner) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<scan:ScanSettings xmlns:scan=\"http://schemas.hp.com/imaging/escl/2011/05/03\" "
           "xmlns:pwg=\"http://www.pwg.org/schemas/2010/12/sm\"><pwg:Version>2.63</pwg:Version>" +
           inner + "</scan:ScanSettings>";
}

// Leaves out the enclosing ScanRegions element so that a test can put two regions into one. Values
// are in 1/300 inch: 2550 x 3300 is 8.5 x 11 inches.
std::string oneRegion(unsigned x, unsigned y, unsigned w, unsigned h) {
    return "<pwg:ScanRegion><pwg:ContentRegionUnits>escl:ThreeHundredthsOfInches</pwg:ContentRegionUnits>"
           "<pwg:XOffset>" +
           std::to_string(x) + "</pwg:XOffset><pwg:YOffset>" + std::to_string(y) + "</pwg:YOffset><pwg:Width>" +
           std::to_string(w) + "</pwg:Width><pwg:Height>" + std::to_string(h) + "</pwg:Height></pwg:ScanRegion>";
}

// The usual case, a single region inside its ScanRegions element.
std::string region(unsigned x, unsigned y, unsigned w, unsigned h) {
    return "<pwg:ScanRegions>" + oneRegion(x, y, w, h) + "</pwg:ScanRegions>";
}

std::string repeated(const std::string& item, size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i) text += item;
    return text;
}

// The depth includes the root: nested(2) is <a><a></a></a>. The limit tests rely on this, with 16
// accepted and 17 refused.
std::string nested(size_t depth) {
    std::string open, close;
    for (size_t i = 0; i < depth; ++i) open += "<a>", close += "</a>";
    return open + close;
}

TEST(ClientXml, RefusesHostileAndMalformedDocuments) {
    // Any doctype is refused, even one that declares no entity and in lower case. Depth, element
    // count and size each have a case that is well formed and fails only for its limit.
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"not XML", "hello"},
        {"unclosed", "<scan:ScanSettings><a>"},
        {"internal entity", "<!DOCTYPE x [<!ENTITY e \"boom\">]><x>&e;</x>"},
        {"external entity", "<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><x>&e;</x>"},
        {"lower-case doctype", "<!doctype x><x/>"},
        {"billion laughs", "<!DOCTYPE l [<!ENTITY a \"aa\"><!ENTITY b \"&a;&a;\">]><l>&b;</l>"},
        {"deeply nested", nested(5000)},
        {"just too deep", nested(17)},
        {"too many elements", "<r>" + repeated("<e/>", 300) + "</r>"},
        {"huge", "<r>" + std::string(200000, 'x') + "</r>"},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so a message left by an earlier one cannot satisfy the check that a
        // refusal gives its reason.
        pugi::xml_document document;
        std::string error;
        EXPECT_FALSE(serve::parseClientXml(c.text, document, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST(ClientXml, AcceptsADocumentAtTheLimits) {
    pugi::xml_document document;
    std::string error;
    // The partner of the "just too deep" case: one level less must pass, which pins the limit from
    // both sides.
    EXPECT_TRUE(serve::parseClientXml(nested(16), document, error)) << error;
    EXPECT_EQ(serve::localName(document.document_element()), "a");
}

TEST(ScanSettingsReading, ReadsAFullRequest) {
    EsclScanRequest r;
    std::string error;
    ASSERT_TRUE(readScanSettings(
        settings(
            region(30, 60, 2550, 3300) +
            "<scan:Intent>Document</scan:Intent><pwg:InputSource>Feeder</pwg:InputSource>"
            "<scan:ColorMode>Grayscale8</scan:ColorMode><scan:XResolution>300</scan:XResolution>"
            "<scan:YResolution>150</scan:YResolution><pwg:DocumentFormat>application/octet-stream</pwg:DocumentFormat>"
            "<scan:DocumentFormatExt>image/png</scan:DocumentFormatExt><scan:Brightness>-2</scan:Brightness>"),
        r, error))
        << error;
    EXPECT_EQ(r.source, Source::Feeder);
    EXPECT_EQ(r.colorMode, "Grayscale8");
    EXPECT_EQ(r.xResolution, 300u);
    // Reading keeps unequal resolutions as they were sent; it is the mapping that refuses them.
    EXPECT_EQ(r.yResolution, 150u);
    EXPECT_TRUE(r.hasRegion);
    EXPECT_EQ(r.xOffset, 30u);
    EXPECT_EQ(r.height, 3300u);
    // DocumentFormatExt wins over DocumentFormat when both are present.
    EXPECT_EQ(r.documentFormat, "image/png");
    // A separate flag tells a brightness that was sent from one left out.
    EXPECT_TRUE(r.brightnessGiven);
    EXPECT_EQ(r.brightness, -2);
}

TEST(ScanSettingsReading, PassesByElementsOfItsOwnOrOtherNamespacesAndListsThem) {
    EsclScanRequest r;
    std::string error;
    ASSERT_TRUE(readScanSettings(
        settings("<scan:MultipickDetection>true</scan:MultipickDetection>"
                 "<pwg:ScanRegions><pwg:ScanRegion><pwg:Width>300</pwg:Width><pwg:Height>300</pwg:Height>"
                 "<v:Rotation xmlns:v=\"urn:v\">90</v:Rotation></pwg:ScanRegion><v:Hint xmlns:v=\"urn:v\"/>"
                 "</pwg:ScanRegions><v:Job xmlns:v=\"urn:v\"><v:Nested>1</v:Nested></v:Job>"
                 "<scan:ColorMode>Grayscale8</scan:ColorMode>"),
        r, error))
        << error;
    EXPECT_EQ(r.colorMode, "Grayscale8");
    // This region names no units and no offsets and is still accepted; only its unknown child is
    // passed by.
    EXPECT_TRUE(r.hasRegion);
    EXPECT_EQ(r.width, 300u);
    // Listed in document order. An unknown element is skipped with its contents, so v:Nested does
    // not appear, and an unknown element of the scan namespace is treated like a foreign one.
    const std::vector<std::string> expected = {"scan:MultipickDetection", "v:Rotation", "v:Hint", "v:Job"};
    EXPECT_EQ(r.ignored, expected);
}

TEST(ScanSettingsReading, RefusesMalformedSettings) {
    // Covers a wrong root, a second root, numbers that are not numbers or are out of range,
    // unknown words, a region without its height, units other than 1/300 inch, and two regions in
    // one request. Each case breaks one rule, so each shows that rule at work.
    const std::string cases[] = {
        "<scan:ScanCapabilities/>",
        settings("") + "<scan:ScanSettings/>",
        settings("<scan:XResolution>three hundred</scan:XResolution>"),
        settings("<scan:XResolution>-300</scan:XResolution>"),
        settings("<scan:XResolution>70000</scan:XResolution>"),
        settings("<pwg:InputSource>Roof</pwg:InputSource>"),
        settings("<pwg:ScanRegions><pwg:ScanRegion><pwg:Width>10</pwg:Width></pwg:ScanRegion></pwg:ScanRegions>"),
        settings("<pwg:ScanRegions><pwg:ScanRegion><pwg:ContentRegionUnits>escl:Millimeters</pwg:ContentRegionUnits>"
                 "<pwg:Width>10</pwg:Width><pwg:Height>10</pwg:Height></pwg:ScanRegion></pwg:ScanRegions>"),
        settings("<pwg:ScanRegions>" + oneRegion(0, 0, 10, 10) + oneRegion(0, 0, 20, 20) + "</pwg:ScanRegions>"),
        settings(region(0, 0, 999999, 10)),
        settings("<scan:Duplex>maybe</scan:Duplex>"),
        settings("<scan:Brightness>1000</scan:Brightness>"),
    };
    for (const std::string& text : cases) {
        EsclScanRequest r;
        std::string error;
        EXPECT_FALSE(readScanSettings(text, r, error)) << text;
    }
}

// The outcome of a mapping: job is for use when ok is true, refusal when it is false.
struct Built {
    bool ok;
    JobSettings job;
    std::string refusal;
};

// The units mask goes to the fake scanner, so its information block and its state agree on what is
// attached.
Built build(const std::string& inner, unsigned units = 0) {
    FakeBackend backend(units);
    EsclScanRequest r;
    std::string error;
    // EXPECT rather than ASSERT, because ASSERT macros return without a value and so cannot be
    // used in a function that returns one.
    EXPECT_TRUE(readScanSettings(settings(inner), r, error)) << error;
    Built b;
    b.ok = buildJobSettings(r, backend.info(), backend.defaults(), backend.state(), b.job, b.refusal);
    return b;
}

TEST(ScanSettingsMapping, RegionBecomesOutputPixelsAtTheResolution) {
    // A4 at 300 dpi from a 1/10-inch offset: 2480 x 3508 in eSCL units of 1/300 inch are pixels at 300 dpi.
    Built b = build(region(30, 60, 2481, 3508) +
                    "<scan:XResolution>150</scan:XResolution><scan:ColorMode>RGB24</scan:ColorMode>");
    ASSERT_TRUE(b.ok) << b.refusal;
    const Bytes& p = b.job.params;
    EXPECT_EQ(host::wordAt(p, host::params::ResolutionX), 150u);
    EXPECT_EQ(host::wordAt(p, host::params::ResolutionY), 150u);
    // Offsets scale by 150/300, so 30 becomes 15 and 60 becomes 30. The height goes the same way,
    // from 3508 to 1754.
    EXPECT_EQ(host::wordAt(p, host::params::AreaLeft), 15u);
    EXPECT_EQ(host::wordAt(p, host::params::AreaTop), 30u);
    EXPECT_EQ(host::wordAt(p, host::params::AreaWidth), 1240u / 8 * 8);   // 1240.5 down, whole bytes
    EXPECT_EQ(host::wordAt(p, host::params::AreaHeight), 1754u);
    EXPECT_EQ(host::wordAt(p, host::params::DataType), 0x0108u);
    // The request names no document format, and PDF is the result.
    EXPECT_EQ(b.job.format, PageFormat::Pdf);
}

TEST(ScanSettingsMapping, WithoutARegionTheWholeSource) {
    Built b = build("<scan:XResolution>600</scan:XResolution><scan:ColorMode>BlackAndWhite1</scan:ColorMode>");
    ASSERT_TRUE(b.ok) << b.refusal;
    // The flatbed's maximum width and height from kd7310Info(), taken unchanged at 600 dpi.
    EXPECT_EQ(host::wordAt(b.job.params, host::params::AreaWidth), 5104u);
    EXPECT_EQ(host::wordAt(b.job.params, host::params::AreaHeight), 7016u);
    EXPECT_EQ(host::wordAt(b.job.params, host::params::DataType), 0x0001u);
    // The flatbed holds one original, so the run is a single page; compare the feeder's 99 below.
    EXPECT_EQ(host::byteAt(b.job.params, host::params::PageCount), 1u);
}

TEST(ScanSettingsMapping, SourcesSetTheUnitsAndTheRun) {
    Built feeder = build("<pwg:InputSource>Feeder</pwg:InputSource>", 1);
    ASSERT_TRUE(feeder.ok) << feeder.refusal;
    EXPECT_EQ(host::byteAt(feeder.job.params, host::params::UseFeeder), 1u);
    // The mapping is not told how many sheets are loaded, so it asks for a long run, and the
    // backend reports when the pages run out.
    EXPECT_EQ(host::byteAt(feeder.job.params, host::params::PageCount), 99u);
    Built film = build("<pwg:InputSource>Transparency</pwg:InputSource><scan:XResolution>600</scan:XResolution>", 2);
    ASSERT_TRUE(film.ok) << film.refusal;
    EXPECT_EQ(host::byteAt(film.job.params, host::params::UseTransparencyUnit), 1u);
    // The width comes from the transparency unit's own maximum, not the flatbed's 5104. It is
    // already a multiple of 8, so nothing is rounded off.
    EXPECT_EQ(host::wordAt(film.job.params, host::params::AreaWidth), 3000u);
}

TEST(ScanSettingsMapping, RefusesWhatTheScannerCannotDo) {
    // The transparency case has only the feeder bit set, so one unit does not stand in for the
    // other. 300 and 150 are both supported, and that case fails because they differ. 123 is not
    // in the resolution list, and its refusal names 123 twice because a lone XResolution serves
    // for both directions.
    struct Case {
        std::string inner;
        unsigned units;
        const char* expected;   // part of the refusal
    } cases[] = {
        {"<pwg:InputSource>Feeder</pwg:InputSource>", 0, "no document feeder is attached"},
        {"<pwg:InputSource>Transparency</pwg:InputSource>", 1, "no transparency unit is attached"},
        {"<scan:ColorMode>RGB48</scan:ColorMode>", 0, "not RGB48"},
        {"<pwg:DocumentFormat>image/tiff</pwg:DocumentFormat>", 0, "not image/tiff"},
        {"<scan:ColorMode>BlackAndWhite1</scan:ColorMode><pwg:DocumentFormat>image/jpeg</pwg:DocumentFormat>", 0,
         "JPEG"},
        {"<scan:Duplex>true</scan:Duplex>", 0, "both sides"},
        {"<scan:XResolution>300</scan:XResolution><scan:YResolution>150</scan:YResolution>", 0, "300 x 150"},
        {"<scan:XResolution>123</scan:XResolution>", 0, "not 123 x 123"},
    };
    for (const Case& c : cases) {
        // build() also checks that the settings were read, so a refusal here comes from the
        // mapping and not from the XML.
        Built b = build(c.inner, c.units);
        EXPECT_FALSE(b.ok) << c.inner;
        // Only a telling part of the message is compared, which leaves the rest of its wording
        // free to change.
        EXPECT_NE(b.refusal.find(c.expected), std::string::npos) << b.refusal;
    }
}

}   // namespace
}   // namespace serve_test
