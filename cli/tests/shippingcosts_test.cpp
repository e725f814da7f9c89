// Shipping costs of a shop order through real program runs: the packings are
// all started before the first is awaited, the prices follow the packaging
// and transport rows worked out by hand, and each distance gets the cheapest
// offer of the rows that cover it.
#include "kelocliprocess.h"

#include <kelo/testing/fixtures.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace kelo::cli {
namespace {

using testing::Kelocli;
using testing::RunResult;

// Script that the tests run through the program, one exported function per run, each returning its
// findings as a JSON string. Rows are set with setInternalTable before prices are asked for.
// rate() first drops the packagingId rows of processRate, so a call leaves exactly one such row
// or, for undefined, none. job() puts the recording root in place of the global kelo only around
// computeShippingCosts and restores it in a finally block. The recorders pass each call on to the
// real functions, so the offers come from real packing.
const QByteArray shippingModule = R"js(
import { addToGraph } from 'qrc:/js/lib/graph_manipulator.js';
import { computeShippingCosts, packagingPrice, transportPrice } from 'qrc:/js/src/cli_shop_shipping_costs.js';
import { setInternalTable } from 'qrc:/js/lib/table_utils.js';
const g = kelo.graph, node = kelo.node;
function args() { return kelo.sharedData.positionalArguments(); }
function add(path) { addToGraph([{ type: 'assembly', content: { data: kelo.io.fs.readFile(path), id: path } }]); }
function attempt(f) { try { return f(); } catch (e) { return 'error: ' + String(e.message || e); } }
function packaging(id, dims, maxWeight, own, price, tr, tep, tea) {
  return { identifier: id, name: 'Name ' + id, dimX: dims[0], dimY: dims[1], dimZ: dims[2], maxWeight: maxWeight,
    price: price, tr: tr, tep: tep, tea: tea, packagingWeight: own };
}
function transport(id, packagingId, range, fixedCosts, minCosts, kmKgFactor, kmFactor) {
  return { identifier: id, name: 'Name ' + id, packagingId: packagingId, fixedCosts: fixedCosts, minCosts: minCosts,
    kmKgFactor: kmKgFactor, kmFactor: kmFactor, minDistance: range[0], maxDistance: range[1] };
}
function rate(perHour) {
  setInternalTable('processRate', kelo.tables.get('processRate').content
    .filter(function (r) { return r.processId !== 'packagingId'; })
    .concat(perHour === undefined ? [] : [{ processId: 'packagingId', rate: perHour }]));
}
const surcharges = [
  { name: 'o', type: 'productionOverheadFactor', value: 0.1, description: '' },
  { name: 'm', type: 'materialCostsFactor', value: 0.25, description: '' },
  { name: 'g', type: 'globalFactor', value: 0.36, description: '' }];

// The root object with the packer and the future reader replaced by
// recorders, so that the order of their calls shows.
function recordingRoot(calls) {
  var real = kelo;
  function forward(object, name) { return function () { return object[name].apply(object, arguments); }; }
  function copy(object) {
    var result = {};
    Object.keys(object).forEach(function (k) {
      result[k] = typeof object[k] === 'function' ? forward(object, k) : object[k];
    });
    return result;
  }
  var root = copy(real), cam = copy(real.cam), util = copy(real.util);
  cam.nest3 = { asyncNest: function (bin, parts, limit) {
    calls.push('pack ' + bin.box.upper.entries[0] + ' max ' + bin.maxWeight + ' limit ' + limit);
    return real.cam.nest3.asyncNest(bin, parts, limit);
  } };
  util.getFutureResult = function (future) { calls.push('wait'); return real.util.getFutureResult(future); };
  root.cam = cam;
  root.util = util;
  return root;
}

export function arithmetic() {
  setInternalTable('surcharge', []);
  rate(36);
  var box = packaging('p', [100, 100, 100], 100, 2, 2, 10, 0.5, 0.25);
  var t = transport('t', 'p', [0, 10000], 5, 0, 0.001, 0.01);
  var out = {
    'transport 1000 km of 10 kg and 20 kg': transportPrice(box, [10, 20], t, 1000),
    'transport below its minimum': transportPrice(box, [10, 20], transport('t', 'p', [0, 10000], 5, 100, 0.001, 0.01), 1000),
    'transport over no distance': transportPrice(box, [10, 20], transport('t', 'p', [0, 10000], 5, 100, 0.001, 0.01), 0),
    'packaging of 2 packages and 3 articles': packagingPrice(box, 2, 3),
  };
  setInternalTable('surcharge', surcharges);
  out['packaging with surcharges'] = packagingPrice(box, 2, 3);
  out['transport with surcharges'] = transportPrice(box, [10, 20], t, 1000);
  var withoutTep = packaging('p', [100, 100, 100], 100, 2, 2, 10, 0.5, 0.25);
  delete withoutTep.tep;
  out['packaging without tep'] = attempt(function () { return packagingPrice(withoutTep, 1, 1); });
  rate(undefined);
  out['packaging without a rate'] = String(packagingPrice(box, 2, 3));
  return JSON.stringify(out);
}

export function job() {
  setInternalTable('surcharge', []);
  rate(36);
  setInternalTable('packaging', [
    packaging('small', [300, 300, 150], 10, 1, 2, 10, 0.5, 0.25),
    // Its own weight leaves no room for any part: never packed into.
    packaging('tooHeavy', [2000, 2000, 2000], 1, 1, 0, 0, 0, 0),
    packaging('large', [1000, 1000, 1000], 50, 5, 20, 0, 0, 0)]);
  setInternalTable('transportationCosts', [
    transport('small near', 'small', [0, 100], 3, 0, 0.01, 0.1),
    transport('small far', 'small', [100, 1000], 30, 0, 0.01, 0.1),
    transport('large', 'large', [0, 10000], 1, 50, 0, 0),
    transport('tooHeavy', 'tooHeavy', [0, 10000], 0, 0, 0, 0)]);
  args().forEach(add);
  var calls = [];
  var real = kelo;
  kelo = recordingRoot(calls);
  var result;
  try { result = computeShippingCosts([0, 50, 100, 5000, 20000]); } finally { kelo = real; }
  return JSON.stringify({ calls: calls, result: result,
    articles: g.vertices().filter(function (v) { return g.targets(v).length === 0; }).length });
}

export function joinings() {
  args().forEach(add);
  var before = g.vertices().filter(function (v) { return node.workStepType(v) === 'joining'; }).length;
  var result = computeShippingCosts([10]);
  var after = g.vertices().filter(function (v) { return node.workStepType(v) === 'joining'; }).length;
  return JSON.stringify({ before: before, after: after, result: result });
}

export function unpriced() {
  rate(undefined);
  args().forEach(add);
  return JSON.stringify(computeShippingCosts([0, 10]));
}
)js";

// Gives each test its own program wrapper and fixture directory. GoogleTest builds a new object
// per test, so neither the script nor other state carries over from one test to the next.
class ShippingCostsTest : public ::testing::Test {
protected:
    // Missing fixtures fail the test instead of skipping it. GTEST_FAIL returns from SetUp at
    // once, so the script isn't written, and GoogleTest doesn't enter the test body after a fatal
    // failure here.
    void SetUp() override
    {
        fixtures = kelo::testing::fixturesRoot();
        if (fixtures.empty()) {
            GTEST_FAIL() << kelo::testing::fixtureAbsent();
        }
        kelocli.writeScript(QStringLiteral("shipping.js"), shippingModule);
    }

    // Runs one exported function of the script and unwraps its answer, which is JSON inside JSON:
    // the program prints an object with type, return and error, and return is a string that holds
    // the function's own JSON. The checks here are EXPECT because the fatal ASSERT macros need a
    // function returning void. After a failure the caller therefore still gets a value, usually an
    // empty object, and its own checks fail too.
    QJsonValue run(const QString& function, const QStringList& files = {})
    {
        // The function name ends the options. What follows it are the positional arguments that
        // the script reads with args(), so the files have to be appended after this list.
        QStringList arguments { QStringLiteral("--script-dir"), kelocli.scriptDir(), QStringLiteral("-c"),
            QStringLiteral("-m"), QStringLiteral("shipping.js"), QStringLiteral("--function"), function };
        // File names are relative to the fixture root and keep their order. With no files the
        // script sees no positional arguments, which is enough for arithmetic(), as it builds its
        // rows itself.
        for (const auto& file : files) {
            arguments << QString::fromStdString((fixtures / file.toStdString()).string());
        }
        const RunResult result = kelocli.run(arguments);
        EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
        const QJsonObject answer = QJsonDocument::fromJson(result.out).object();
        // A script error shows up here with the program's error text, before the missing values
        // make the later comparisons fail.
        EXPECT_EQ(answer.value("type").toString(), QString("Success"))
            << answer.value("error").toString().toStdString();
        const QJsonDocument inner = QJsonDocument::fromJson(answer.value("return").toString().toUtf8());
        // unpriced() answers with an array, the other functions with an object. Text that isn't
        // JSON parses to a null document, which is no array and so ends up as an empty object.
        return inner.isArray() ? QJsonValue(inner.array()) : QJsonValue(inner.object());
    }

    Kelocli kelocli;
    std::filesystem::path fixtures;
};

// Checks packagingPrice and transportPrice directly, without packing or files. The script computes
// the plain prices with an empty surcharge table first and fills the table only afterwards, so the
// same rows show the effect of the factors alone.
TEST_F(ShippingCostsTest, PricesFollowThePackagingAndTransportRows)
{
    const QJsonObject values = run(QStringLiteral("arithmetic")).toObject();
    // Setup: 5 per package. Unit: each package's weight with its 2 kg of
    // packaging, times km and kmKgFactor, plus km times kmFactor.
    const double transport = 2 * 5 + ((10 + 2) * 1000 * 0.001 + 1000 * 0.01) + ((20 + 2) * 1000 * 0.001 + 1000 * 0.01);
    // Pins the hand calculation itself: 10 setup, then 12 + 10 for the first package and 22 + 10
    // for the second, 64 in all. An edit to the formula above can't silently move the expected
    // value.
    EXPECT_DOUBLE_EQ(transport, 64.0);
    EXPECT_NEAR(values.value("transport 1000 km of 10 kg and 20 kg").toDouble(), transport, 1e-9);
    // The same row with minCosts of 100: the computed 64 lies below it, so the minimum is charged.
    EXPECT_NEAR(values.value("transport below its minimum").toDouble(), 100.0, 1e-9);
    // At 0 km neither the fixed costs of 5 per package nor the minimum of 100 applies; the price
    // is zero, not the minimum.
    EXPECT_NEAR(values.value("transport over no distance").toDouble(), 0.0, 1e-12);
    // 2 packages, 3 articles at 36 per hour: unit 2 x 0.5 min + 3 x 0.25 min,
    // setup 2 x 10 min, material 2 x 2.
    const double perSecond = 36.0 / 3600;
    // Times in the rows are minutes, the rate is per hour, hence the factor 60 and the price per
    // second of 0.01. Here 60 s for the packages and 45 s for the articles give 1.05.
    const double unit = (2 * 0.5 * 60 + 3 * 0.25 * 60) * perSecond;
    const double setup = 2 * 10 * 60 * perSecond;
    const double material = 2 * 2.0;
    // 4 for material, 12 for setup and 1.05 for the unit times make 17.05.
    EXPECT_NEAR(values.value("packaging of 2 packages and 3 articles").toDouble(), material + setup + unit, 1e-9);
    // Overhead on setup and unit, the material factor on material, then the
    // global factor on all.
    EXPECT_NEAR(
        values.value("packaging with surcharges").toDouble(), 1.36 * ((setup + unit) * 1.1 + material * 1.25), 1e-9);
    // Transport has no material share, so the material factor of 0.25 must not show: 64 x 1.1 x
    // 1.36 = 95.744.
    EXPECT_NEAR(values.value("transport with surcharges").toDouble(), 1.36 * 1.1 * transport, 1e-9);
    // The script deletes tep from the row and attempt() turns the exception into this text. A row
    // lacking a time must raise an error, not count as zero minutes.
    EXPECT_EQ(values.value("packaging without tep").toString().toStdString(), "error: Key \"tep\" missing.");
    // The script wraps the result in String() because JSON.stringify drops members whose value is
    // undefined; without that the key would be absent and this would read an empty string.
    EXPECT_EQ(values.value("packaging without a rate").toString().toStdString(), "undefined");
}

// Takes two parts through packing and pricing for five distances, then recomputes each offer from
// the rows and the package weights in the answer. The weights come from the program, so the test
// holds for whatever split of the parts the packer finds.
TEST_F(ShippingCostsTest, AFixtureJobGetsTheCheapestOfferPerDistance)
{
    const QJsonObject answer = run(
        QStringLiteral("job"), { QStringLiteral("generated/plate_200x100.step"), QStringLiteral("generated/L90.step") })
                                   .toObject();
    // Both packings are started before the first is awaited; the packaging
    // too heavy for the lightest part is not packed into. The weight limit is
    // the packaging's own weight off its maximum.
    QStringList calls;
    for (const auto& call : answer.value("calls").toArray()) {
        calls << call.toString();
    }
    // The first number is the packaging's x dimension, which tells the rows apart: 300 is small,
    // with 10 - 1 = 9 left for parts, and 1000 is large, with 50 - 5 = 45. A row of 2000 would
    // show if tooHeavy, with 1 - 1 = 0 left, were packed. Starting one packing only after awaiting
    // the other would give pack, wait, pack, wait.
    EXPECT_EQ(calls.join(QStringLiteral(" | ")).toStdString(),
        "pack 300 max 9 limit 100 | pack 1000 max 45 limit 100 | wait | wait");
    // The small packaging's price below counts 0.25 min for each of 2 articles, so a different
    // number of articles would make those expectations meaningless.
    ASSERT_EQ(answer.value("articles").toInt(), 2);

    const QJsonArray result = answer.value("result").toArray();
    // Has to be fatal: the loop below indexes the five expected rows by the position of the
    // result.
    ASSERT_EQ(result.size(), 5);
    const double perSecond = 36.0 / 3600;
    // Recomputes the transport price without minimum or surcharges, which suits the small rows:
    // their minCosts are 0 and the surcharge table is empty in this run. The fixed costs count
    // once per package, as does the km factor.
    const auto transportOf
        = [](const QJsonArray& weights, double km, double fixed, double kmKg, double kmFactor, double own) {
              double unit = 0;
              for (const auto& weight : weights) {
                  unit += (weight.toDouble() + own) * km * kmKg + km * kmFactor;
              }
              return fixed * weights.size() + unit;
          };
    // Expected row for 0, 50, 100, 5000 and 20000 km in turn. 100 km already belongs to "small
    // far", because a row ends before its maxDistance. At 5000 km only the large packaging still
    // has a row, and at 20000 km none does.
    const char* const transports[] = { "small near", "small near", "small far", "large", nullptr };
    for (int i = 0; i < result.size(); ++i) {
        const QJsonObject entry = result.at(i).toObject();
        const double km = entry.value("km").toDouble();
        SCOPED_TRACE(km);
        if (transports[i] == nullptr) {
            // No transport row covers 20000 km: the answer says which rows there are.
            EXPECT_FALSE(entry.contains("costs"));
            // The listing names only packagings that hold the parts, so the row of tooHeavy is
            // absent although it too runs from 0 to 10000 km.
            EXPECT_EQ(entry.value("reason").toString().toStdString(),
                "no row of table transportationCosts for the packagings that hold the parts covers 20000 km (a row "
                "covers its minDistance up to, not including, its maxDistance; the rows cover: \"small\" 0 to 100 km, "
                "100 to 1000 km; \"large\" 0 to 10000 km)");
            continue;
        }
        // An entry carries either costs or a reason, never both; the branch above checks the
        // opposite case.
        EXPECT_FALSE(entry.contains("reason"));
        ASSERT_TRUE(entry.contains("costs"));
        const QJsonObject costs = entry.value("costs").toObject();
        EXPECT_EQ(costs.value("km").toDouble(), km);
        EXPECT_EQ(costs.value("transportCost").toObject().value("identifier").toString().toStdString(), transports[i]);
        const QJsonArray weights = costs.value("weights").toArray();
        const int count = costs.value("count").toInt();
        ASSERT_EQ(weights.size(), count);
        ASSERT_GE(count, 1);
        double net = 0;
        for (const auto& weight : weights) {
            net += weight.toDouble();
        }
        // The rest of the expectations depend on the packaging chosen. Its own weight is taken
        // from the rows in the script, 1 kg for small and 5 kg for large.
        const bool small = costs.value("packagingCost").toObject().value("identifier").toString() == "small";
        const double own = small ? 1 : 5;
        // The weights listed per package are those of the parts alone; the packaging's own weight
        // enters only the gross weight, once per package.
        EXPECT_NEAR(costs.value("netWeight").toDouble(), net, 1e-9);
        EXPECT_NEAR(costs.value("grossWeight").toDouble(), net + count * own, 1e-9);
        // Small has material of 2, 10 min setup and 0.5 min per package, plus the time for the 2
        // articles: a single package costs 2 + (600 + 30 + 30) x 0.01 = 8.6. The large row has no
        // times, leaving its price of 20 per package.
        const double packagingPrice
            = small ? 2 * count + (count * 10 * 60 + count * 0.5 * 60 + 2 * 0.25 * 60) * perSecond : 20.0 * count;
        EXPECT_NEAR(costs.value("packagingCost").toObject().value("price").toDouble(), packagingPrice, 1e-9);
        double transportPrice = 0;
        if (km > 0) {
            // The large row charges a fixed 1 per package and no factors, so its minCosts of 50
            // decide. For small the distance picks the fixed costs, 3 up to 100 km and 30 from
            // there on.
            transportPrice = small ? transportOf(weights, km, km < 100 ? 3 : 30, 0.01, 0.1, own) : 50.0;
        }
        EXPECT_NEAR(costs.value("transportCost").toObject().value("price").toDouble(), transportPrice, 1e-9);
        EXPECT_NEAR(costs.value("overallPrice").toDouble(), packagingPrice + transportPrice, 1e-9);
        EXPECT_EQ(costs.value("packagingCost").toObject().value("name").toString().toStdString(),
            small ? "Name small" : "Name large");
    }
}

// Covers the runs that end without an offer. Both use the program's own packaging and transport
// tables, since joinings() and unpriced() set no such rows.
TEST_F(ShippingCostsTest, JoiningsGoAndPartsWithoutABodyLeaveNoOffer)
{
    const QJsonObject joined
        = run(QStringLiteral("joinings"), { QStringLiteral("step/asm_as1_nested.step") }).toObject();
    // Without joinings at the start, finding none afterwards would prove nothing. The script
    // counts them right before and right after computeShippingCosts, so their removal is an effect
    // of that call on the graph.
    EXPECT_GT(joined.value("before").toInt(), 0);
    EXPECT_EQ(joined.value("after").toInt(), 0);
    // Its bought parts have no body to pack: no distance gets an offer.
    const QJsonArray result = joined.value("result").toArray();
    ASSERT_EQ(result.size(), 1);
    EXPECT_EQ(result.at(0).toObject().value("km").toDouble(), 10.0);
    EXPECT_FALSE(result.at(0).toObject().contains("costs"));
    // Only the end of the text is compared, which leaves the figures in front of it open.
    EXPECT_TRUE(result.at(0).toObject().value("reason").toString().endsWith(" finished parts have no body to pack"))
        << result.at(0).toObject().value("reason").toString().toStdString();

    // Without a rate for packaging nothing is priced.
    const QJsonArray unpriced
        = run(QStringLiteral("unpriced"), { QStringLiteral("generated/plate_200x100.step") }).toArray();
    // One entry per distance asked for, 0 and 10 km: a distance without an offer still gets an
    // entry with its reason. The missing rate also rules out 0 km, where transport itself would
    // cost nothing.
    ASSERT_EQ(unpriced.size(), 2);
    for (const auto& entry : unpriced) {
        EXPECT_FALSE(entry.toObject().contains("costs"));
        EXPECT_EQ(entry.toObject().value("reason").toString().toStdString(),
            "table processRate has no rate of process \"packagingId\": no packaging has a price");
    }
}

} // namespace
} // namespace kelo::cli
